// Server bytes through the "SUB PROFILE" body split, the contact-entry walk, the data-map parser
// of the map part, the whole profile handler applying them to the store of a fresh session, and
// the reassembly of a message from pieces: everything stays in bounds, a body the handler refuses
// changes nothing, and a message built from pieces holds exactly the bytes of its pieces.
#include "ContactEntryReader.h"
#include "FuzzDeviceRoot.h"
#include "FuzzSession.h"
#include "IncomingMessages.h"
#include "MessagePieceCutter.h"
#include "ProfileCommands.h"
#include "ProfileShape.h"
#include "Session.h"
#include "SubProfileBody.h"

#include <api/Api.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t Read32(const uint8_t* data)
{
    int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The handler on a session without a user: at sign-in (state 40) or as an update while online.
void FuzzHandler(const std::string& body, int32_t iv, int32_t rk, bool signIn)
{
    Session& session = FuzzSession::Begin();
    QV_SetVariantLong(kVariantConnectionState, signIn ? Session::LoggingIn : Session::Online);
    Packet packet("SUB PROFILE");
    packet.SetHeaderInt("IV", iv);
    packet.SetHeaderInt("RK", rk);
    packet.SetBody(body);
    const int applied = OnSubProfile(session, packet);
    // A refused body leaves no trace: no contact reached the list and the state did not move.
    if (!applied && (QV_GetGroup(0, 0) != nullptr
                     || QV_GetVariantLong(kVariantConnectionState) != (signIn ? Session::LoggingIn : Session::Online)))
        std::abort();
}

void FuzzProfile(const std::string& body, int32_t iv, int32_t rk, bool signIn)
{
    auto parts = SubProfileBody::Split(body, iv, rk);
    if (!parts)
        return;
    ContactEntryReader reader(parts->map);
    size_t walked = 0;
    while (reader.Next())
        walked += reader.Key().size() + reader.Value().size();
    if (walked > parts->map.size() + 65535)
        std::abort();
    DataMapHandle map = QV_CreateDataMap();
    if (QV_ParseDataMap(map, parts->map.data(), int32_t(parts->map.size())))
        ProfileShape::Holds(map);
    QV_ReleaseDataMap(map);
    FuzzHandler(body, iv, rk, signIn);
}

// Each piece: one length byte, one flag byte (bit 0 last, bit 1 another sender), the bytes.
void FuzzPieces(const uint8_t* data, size_t size)
{
    ContactHandle sender = QV_CreateContact(nullptr);
    ContactHandle other = QV_CreateContact(nullptr);
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskId | kMessageMaskSender;
    record.id = 77;
    record.sender = sender;
    MessageHandle message = QV_CreateMessage(&record);
    IncomingMessages set;
    set.Add(OwnedMessage(QV_DuplicateMessageHandle(message)));

    std::string expected;
    bool open = true;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(data[at], size - at - 2);
        const bool last = data[at + 1] & 1;
        const bool fromOther = data[at + 1] & 2;
        const std::vector<uint8_t> piece(data + at + 2, data + at + 2 + length);
        const bool taken = set.Continue(fromOther ? other : sender, 77, piece.data(), int32_t(piece.size()), last);
        if (taken != (open && !fromOther))
            std::abort();
        if (taken) {
            expected.append(piece.begin(), piece.end());
            open = !last;
        }
        at += 2 + length;
    }
    MessageData stored {};
    QV_GetMessageData(message, &stored);
    if (std::string(static_cast<const char*>(stored.body), size_t(stored.bodyLength)) != expected)
        std::abort();

    MessagePieceCutter cutter;
    uint32_t covered = 0;
    while (auto piece = cutter.Next(uint32_t(expected.size()), true)) {
        if (piece->offset != covered || piece->length > MessagePieceCutter::kPieceSize)
            std::abort();
        covered += piece->length;
    }
    if (covered != expected.size())
        std::abort();

    set.Clear();
    QV_ReleaseMessage(message);
    QV_ReleaseContact(sender);
    QV_ReleaseContact(other);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    LeaveLeaksToTheExitCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9 || size > (1 << 18) || FuzzDeviceRoot("profile-and-pieces").empty())
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 9, size - 9);
    if (data[8] & 1)
        FuzzPieces(data + 9, size - 9);
    else
        FuzzProfile(body, Read32(data), Read32(data + 4), data[8] & 2);
    FuzzSession::End();
    return 0;
}
