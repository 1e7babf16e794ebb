#include "InboundCommands.h"

#include "AvatarStore.h"
#include "Session.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// Privilege bit of users who are told when the server slows them down.
constexpr int32_t kThrottleNoticePrivilege = 0x800;

// The leading decimal digits of at most count characters from start; 0 when there are none.
int32_t DecimalField(const std::string& text, size_t start, size_t count)
{
    if (start >= text.size())
        return 0;
    return static_cast<int32_t>(std::strtoll(text.substr(start, count).c_str(), nullptr, 10));
}

}

int OnResponse(Session& session, Packet& packet)
{
    int64_t id = static_cast<int64_t>(packet.GetHeaderUInt64("Mesg-Id"));
    if (packet.HasHeader("Timestamp")) {
        // Ten digits of seconds, then six of microseconds; a shorter value is read as far as it goes.
        std::string stamp = packet.GetHeader("Timestamp");
        int32_t time[2] = { DecimalField(stamp, 0, 10), DecimalField(stamp, 10, 6) };
        QV_EventRaise(kEventMessageSentTimestamp, time);
    }
    int64_t code = 0;
    std::string text;
    const std::string& body = packet.Body();
    if (packet.GetHeaderInt("Type") == 1)
        text = body;
    else if (body.size() == 4 || body.size() == 8) {
        uint64_t value = 0;
        for (unsigned char c : body)
            value = (value << 8) | c;
        code = static_cast<int64_t>(value);
    }
    session.Requests().OnResponse(id, code, text.c_str());
    if (code != 0)
        session.UrlQueue().OnFailure(id, static_cast<int32_t>(code));
    return 1;
}

int OnUrl(Session& session, Packet& packet)
{
    session.UrlQueue().OnResponse(packet);
    return 1;
}

namespace {

std::string MapText(DataMapHandle map, const char* key)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!QV_GetDataMapEntry(map, key, &value, &length))
        return {};
    return std::string(value, static_cast<size_t>(length));
}

}

int OnIcon(Session& session, Packet& packet)
{
    const OwnedDataMap map = OwnedDataMap::FromBytes(packet.Body());
    const std::string userName = MapText(map.Get(), "username");
    const std::string checksum = MapText(map.Get(), "checksum");
    const uint64_t bridgeId = static_cast<uint64_t>(static_cast<int64_t>(QV_GetDataMapInt(map.Get(), "bridgeid")));
    BridgeDirectory* bridges = session.Bridges();
    ServiceHandle service = bridges ? bridges->ServiceForBridgeId(bridgeId) : nullptr;
    if (!service)
        return 0;
    const OwnedContact contact(bridges->ContactByUsername(bridgeId, 0, userName));
    AvatarStore::StoreForService(service, contact.Get(), userName, checksum, MapText(map.Get(), "icon"), false);
    if (contact)
        QV_EventRaise(kEventContactChanged, contact.Get());
    return 1;
}

int OnTile(Session& session, Packet& packet)
{
    const std::string key = packet.GetHeader("id");
    const std::string& image = packet.Body();
    TileManager& tiles = session.Tiles();
    if (image.empty()) {
        // The server has no tile for that key.
        tiles.OnTileFailed(key.data(), static_cast<int32_t>(key.size()));
        return 1;
    }
    const std::string attribution = packet.GetHeader("copyright");
    tiles.OnTileReceived(key.data(), static_cast<int32_t>(key.size()), attribution.data(),
                         static_cast<int32_t>(attribution.size()), reinterpret_cast<const uint8_t*>(image.data()),
                         static_cast<int32_t>(image.size()));
    return 1;
}

int OnThrottle(Session&, Packet& packet)
{
    int32_t duration = packet.GetHeaderInt("Duration");
    if (!(QV_GetVariantLong(kVariantPrivileges) & kThrottleNoticePrivilege) || duration <= 10)
        return 1;
    MessageBoxW(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), Phrase("throttled").c_str(),
        Phrase("error").c_str(), MB_ICONERROR);
    return 1;
}

int OnBridgeRegister(Session&, Packet& packet)
{
    // The body string keeps its zero byte after the last character.
    BridgeRegisterReply reply { static_cast<int64_t>(packet.GetHeaderUInt64("trans-id")), packet.Body().c_str(),
        static_cast<int32_t>(packet.Body().size()) };
    QV_EventRaise(kEventBridgeRegisterReply, &reply);
    return 1;
}

void InstallInboundCommands(Session& session)
{
    session.SetCommandHandler("RESPONSE", &OnResponse);
    session.SetCommandHandler("URL", &OnUrl);
    session.SetCommandHandler("ICON", &OnIcon);
    session.SetCommandHandler("TILE", &OnTile);
    session.SetCommandHandler("THROTTLE", &OnThrottle);
    session.SetCommandHandler("BRIDGE REGISTER", &OnBridgeRegister);
}
