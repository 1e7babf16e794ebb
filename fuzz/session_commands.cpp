// A hostile server's packets through the whole command table of a session, in any state:
// every installed command (and unknown ones) with any headers and bodies, compressed or not,
// in any order, with a test bridge directory or the real bridge manager. Nothing reads or
// allocates out of bounds, nothing hangs, and the session ends cleanly afterwards. The session and
// both bridge directories live on from one input to the next and are reset between them, so an
// input costs what its packets do.
//
// Input: a state byte, a flags byte, then packets. A packet is a command byte (table index;
// bit 7 compresses the body), a header count, headers as a name byte (index into the names the
// handlers read) and a length-prefixed value, then a two-byte body length and the body. A
// command byte past the table sets the state from the next byte instead.
#include "../connection/tests/OneBridge.h"
#include "BridgeManager.h"
#include "FuzzDeviceRoot.h"
#include "FuzzInput.h"
#include "FuzzSession.h"
#include "ServiceTypeRegistry.h"
#include "Session.h"

#include <api/Api.h>
#include <platform_shell_test.h>

#include <windows.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kCommands[] = {
    "P", "AUTH", "LOGON FAILED", "GHOSTED", "SUB PROFILE", "SUB PROFILE QUERY RESULT", "RESPONSE", "URL",
    "ICON", "THROTTLE", "BRIDGE REGISTER", "MESG", "HTTP/1.1 200 OK", "HTTP/1.0 403 Forbidden", "NOT A COMMAND",
    "TILE", "BRIDGE ON", "BRIDGE OFF", "BRIDGE CONTACT ADD", "BRIDGE CHAT CONTACT", "BRIDGE CONTACT", "BRIDGE MESG",
    "GROUP ADMIN", "GROUP UPDATE",
};
constexpr size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

const char* const kHeaderNames[] = {
    "Mesg-Id", "Correlation-Id", "Last", "Total-Length", "Source-Id", "Source-Username", "Target-Id",
    "Bridge-Id", "Timestamp", "Type", "Hist", "name", "IV", "RK", "Compression", "os", "Encryption-Type",
    "Word-Size", "reason", "retry", "Duration", "trans-id", "Content-Type", "code", "Caption", "Advert-URL",
    "From-Private", "Last-Online", "Content-Length", "X-Unknown", "id", "copyright", "Reason", "Chat-Id",
    "Contact-Id", "Request-Id", "Name", "Nickname", "Group-Id", "Action",
};
constexpr size_t kHeaderNameCount = sizeof kHeaderNames / sizeof kHeaderNames[0];

const int32_t kStates[] = {
    Session::Offline, Session::DataConnection, Session::Connecting, Session::ProxyRequest, Session::Registration,
    Session::LoggingIn, Session::SyncTypes, Session::SyncContacts, Session::SyncStored, Session::Online,
    Session::Waiting, Session::Resuming,
};
constexpr size_t kStateCount = sizeof kStates / sizeof kStates[0];

// The bridge directories an input may choose: a test one for bridge 7, or the real bridge
// manager (with its service-type registry), told of one network and bridge 7 on it. The
// manager's commands stay in the table throughout; while it is not the session's directory they
// find no bridge. Made with the session, dropped before it renews.
struct Bridges {
    explicit Bridges(Session& session)
        : manager(session, registry)
    {
        registry.SetManager(&manager);
    }
    ~Bridges() { registry.SetManager(nullptr); }

    OwnedService service { QV_CreateService(nullptr) };
    OneBridge one { service.Get() };
    ServiceTypeRegistry registry;
    BridgeManager manager;
};

Bridges* g_bridges = nullptr;

void DropBridges(Session& session)
{
    session.SetBridges(nullptr);
    session.SetServiceTypes(nullptr);
    delete g_bridges;
    g_bridges = nullptr;
}

// One deflate state for the run: setting one up for each packet costs more than the packet.
std::string Compressed(const std::string& body)
{
    static z_stream stream = [] {
        z_stream s {};
        deflateInit(&s, Z_DEFAULT_COMPRESSION);
        return s;
    }();
    deflateReset(&stream);
    std::string out(deflateBound(&stream, body.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return body;
    out.resize(stream.total_out);
    return out;
}

void FeedPacket(Session& session, FuzzInput& input)
{
    const uint8_t selector = input.Byte();
    const size_t index = selector & 0x7f;
    if (index >= kCommandCount) {
        QV_SetVariantLong(kVariantConnectionState, kStates[input.Byte() % kStateCount]);
        return;
    }
    Packet packet(kCommands[index]);
    const uint8_t headers = input.Byte() % 16;
    for (uint8_t i = 0; i < headers && !input.Empty(); ++i) {
        const char* name = kHeaderNames[input.Byte() % kHeaderNameCount];
        packet.SetHeader(name, input.Bytes(input.Byte()));
    }
    size_t length = input.Byte();
    length = length << 8 | input.Byte();
    std::string body = input.Bytes(length);
    if (selector & 0x80) {
        if (!packet.HasHeader("os"))
            packet.SetHeaderInt("os", static_cast<int32_t>(body.size()));
        packet.SetHeaderInt("Compression", 1);
        body = Compressed(body);
    }
    packet.SetBody(std::move(body));
    session.HandlePacket(packet);
}

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    LeaveLeaksToTheExitCheck(argc, argv);
    // A failed sign-in's box only needs its answer: no window, no modal loop waiting for one.
    platform_test::AnswerMessageBoxesAtOnce(IDOK);
    FuzzSession::KeepBeside(&DropBridges);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 18) || FuzzDeviceRoot("session-commands").empty())
        return 0;
    FuzzInput input(data, size);
    QV_SetVariantLong(kVariantConnectionState, kStates[input.Byte() % kStateCount]);
    const uint8_t flags = input.Byte();
    Session& session = FuzzSession::Begin();
    if (!g_bridges)
        g_bridges = new Bridges(session);
    Bridges& bridges = *g_bridges;
    session.SetSubId(flags & 1 ? 1003 : 1001);
    if (flags & 2)
        session.SetResumeKey("resume-key");
    session.SetBridges(flags & 4 ? &bridges.one : nullptr);
    // The real bridges: one network type and bridge 7 on it, so the bridge commands reach one.
    if (flags & 8) {
        session.SetServiceTypes(&bridges.registry);
        session.SetBridges(&bridges.manager);
        static const std::string kTypes("1\0\0\x1f"
                                         "service\0\0\x07testnet"
                                         "capability\0\0\x01"
                                         "3",
                                         35);
        session.ApplySupportedServices(kTypes.data(), int32_t(kTypes.size()));
        static const std::string kBridge("bridge-type\0\0\x01"
                                          "1",
                                          15);
        bridges.manager.OnBridgeEntry(OneBridge::kId, kBridge);
    }
    while (!input.Empty())
        FeedPacket(session, input);
    bridges.one.Forget();
    // The session's end drops the manager's bridges and empties the registry.
    FuzzSession::End();
    if (g_bridges) {
        // Once the user is forgotten nothing holds a bridge; one still held would carry this
        // input into the next, so the directories start afresh instead.
        g_bridges->manager.PurgeUnusedBridges();
        if (g_bridges->manager.Count() != 0)
            DropBridges(session);
    }
    return 0;
}
