// A hostile server's message packets through the reader and the "MESG" handler of a session: any
// headers (ids, corrections, targets, "Total-Length", "Timestamp", bridges, history) and bodies,
// in any order, stay in bounds and leave the store consistent enough to be pruned.
#include "FuzzDeviceRoot.h"
#include "FuzzSession.h"
#include "MessageCommands.h"
#include "Session.h"

#include <api/Api.h>
#include <net/PacketReader.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every framed packet is handled as a message, whatever its command line says.
struct ToHandler : PacketReaderSink {
    explicit ToHandler(Session& session) : session(session) { }
    void OnPacket(Packet& packet) override
    {
        packet.SetCommand("MESG");
        OnMesg(session, packet);
    }
    Session& session;
};

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    LeaveLeaksToTheExitCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    if (FuzzDeviceRoot("message-packets").empty())
        return 0;
    Session& session = FuzzSession::Begin();
    // The first byte: the state the packets arrive in (signing in, online or resuming).
    const int32_t states[] = { Session::SyncStored, Session::Online, Session::Resuming };
    QV_SetVariantLong(kVariantConnectionState, states[data[0] % 3]);
    session.SetSubId(data[0] & 4 ? 1003 : 1001);

    std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
    PacketReader reader;
    ToHandler sink(session);
    reader.Read(stream, sink);

    FuzzSession::End();
    return 0;
}
