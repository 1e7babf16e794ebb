// The packet connection over a real loopback socket: what it writes, and what it reads when
// the peer sends byte by byte, malformed or hostile input.
#include "PacketConnection.h"

#include "MessagePump.h"
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

class Recorder : public PacketConnection {
public:
    void OnPacket(Packet& packet) override { packets.push_back(packet); }
    void OnClosed() override
    {
        PacketConnection::OnClosed();
        ++closes;
    }
    std::vector<Packet> packets;
    int closes { 0 };
};

// Reads until count packets have come, framed by the system's own reader.
std::vector<Packet> ReadPackets(hostsockets::Peer& peer, size_t count)
{
    struct Sink : PacketReaderSink {
        void OnPacket(Packet& packet) override { packets.push_back(packet); }
        std::vector<Packet> packets;
    } sink;
    PacketReader reader;
    std::string buffer;
    while (sink.packets.size() < count) {
        std::string bytes = peer.Read();
        if (bytes.empty())
            break;
        buffer += bytes;
        reader.Read(buffer, sink);
    }
    return sink.packets;
}

class PacketConnectionTest : public servertest::SessionTest {
protected:
    void Connect()
    {
        connection.Connect("127.0.0.1", peer.port);
        peer.Accept();
        ASSERT_TRUE(PumpUntil([&] { return connection.IsConnected(); }));
    }
    hostsockets::Peer peer;
    Recorder connection;
};

}

TEST_F(PacketConnectionTest, LongSplittableBodiesGoInPiecesOfTwoKilobytes)
{
    Connect();
    Packet icon("ICON");
    icon.SetSplittable(true);
    icon.SetHeaderInt("Mesg-Id", 40000);
    icon.SetBody(std::string(5000, 'x'));
    EXPECT_TRUE(connection.Send(icon));
    Packet small("ICON");
    small.SetSplittable(true);
    small.SetHeaderInt("Last", 7);
    small.SetBody(std::string(2047, 'y'));
    EXPECT_TRUE(connection.Send(small));
    std::vector<Packet> pieces = ReadPackets(peer, 4);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].Body().size(), 2048u);
    EXPECT_EQ(pieces[1].Body().size(), 2048u);
    EXPECT_EQ(pieces[2].Body().size(), 904u);
    EXPECT_EQ(pieces[0].GetHeader("Mesg-Id"), "40000");
    EXPECT_FALSE(pieces[0].HasHeader("Correlation-Id"));
    EXPECT_FALSE(pieces[0].HasHeader("Last"));
    for (int i : { 1, 2 }) {
        EXPECT_EQ(pieces[i].GetHeader("Correlation-Id"), "40000");
        EXPECT_NE(pieces[i].GetHeader("Mesg-Id"), "40000");
    }
    EXPECT_NE(pieces[1].GetHeader("Mesg-Id"), pieces[2].GetHeader("Mesg-Id"));
    EXPECT_FALSE(pieces[1].HasHeader("Last"));
    EXPECT_EQ(pieces[2].GetHeader("Last"), "1");
    EXPECT_EQ(pieces[3].GetHeader("Last"), "7");
}

TEST_F(PacketConnectionTest, SendingWithoutAConnectionQueuesNothingAndClosesNothing)
{
    Packet ping("P");
    EXPECT_FALSE(connection.Send(ping));
    EXPECT_EQ(connection.closes, 0);
}

TEST_F(PacketConnectionTest, BytesArrivingOneAtATimeMakeTheSamePackets)
{
    Connect();
    const std::string stream = "MESG\nMesg-Id: 5\r\nContent-Length: 4\n\nab\0dP\n\nRESPONSE\nmesg-id: 5\n\n"s;
    for (char c : stream) {
        ASSERT_TRUE(peer.Write(std::string(1, c)));
        usleep(200);
    }
    ASSERT_TRUE(PumpUntil([&] { return connection.packets.size() == 3; }));
    EXPECT_EQ(connection.packets[0].Body(), "ab\0d"s);
    EXPECT_EQ(connection.packets[1].Command(), "P");
    EXPECT_EQ(connection.packets[2].GetHeader("Mesg-Id"), "5");
    EXPECT_EQ(connection.closes, 0);
}

TEST_F(PacketConnectionTest, HostileInputClosesTheConnection)
{
    const std::string hostile[] = {
        "A\nContent-Length: -3\n\n",
        "A\nContent-Length: 2000000000\n\n",
        "A\n" + std::string(100000, 'h'),
    };
    for (const std::string& bytes : hostile) {
        Connect();
        int closesBefore = connection.closes;
        ASSERT_TRUE(peer.Write("P\n\n" + bytes));
        ASSERT_TRUE(PumpUntil([&] { return connection.closes > closesBefore; })) << bytes.substr(0, 40);
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(connection.packets.back().Command(), "P");
        peer.Shut();
    }
}

TEST_F(PacketConnectionTest, ThePeerClosingEndsInOnClosed)
{
    Connect();
    peer.Shut();
    ASSERT_TRUE(PumpUntil([&] { return connection.closes == 1; }));
    EXPECT_FALSE(connection.IsConnected());
}

TEST_F(PacketConnectionTest, AHostThatDoesNotResolveEndsInOnClosed)
{
    connection.Connect("no-such-host.invalid", 1);
    ASSERT_TRUE(PumpUntil([&] { return connection.closes == 1; }));
    EXPECT_FALSE(connection.IsConnected());
}

// What a handler does while it holds a packet or a body in progress: close the connection, or run
// a message loop while more bytes arrive. Each packet is taken once and whole, nothing after a close
// is read, and only a close closes.
TEST_F(PacketConnectionTest, AHandlerThatClosesOrPumpsMessagesSeesEachPacketOnce)
{
    enum class Does { CloseOnA, PumpOnA, PumpWhileABodyComes };
    struct Handler : Recorder {
        void OnPacket(Packet& packet) override
        {
            Recorder::OnPacket(packet);
            if (packet.Command() != "A")
                return;
            if (does == Does::CloseOnA)
                Close();
            else if (does == Does::PumpOnA)
                PumpWhileWriting("C\n\n");
        }
        void OnBodyProgress(size_t received, size_t total) override
        {
            if (does == Does::PumpWhileABodyComes && received < total)
                PumpWhileWriting("cd");
        }
        void PumpWhileWriting(const std::string& bytes)
        {
            ASSERT_TRUE(peer->Write(bytes));
            pump::For(std::chrono::milliseconds(300));
        }
        Does does {};
        hostsockets::Peer* peer { nullptr };
    };
    struct Case {
        Does does;
        std::string stream;
        std::vector<std::string> packets;
    };
    const Case cases[] = {
        { Does::CloseOnA, "A\n\nB\n\n", { "A|" } },
        { Does::PumpOnA, "A\n\nB\n\n", { "A|", "B|", "C|" } },
        { Does::PumpWhileABodyComes, "A\nContent-Length: 4\n\nab", { "A|abcd" } },
    };
    for (const Case& c : cases) {
        hostsockets::Peer server;
        Handler handler;
        handler.does = c.does;
        handler.peer = &server;
        handler.Connect("127.0.0.1", server.port);
        server.Accept();
        ASSERT_TRUE(PumpUntil([&] { return handler.IsConnected(); }));
        ASSERT_TRUE(server.Write(c.stream));
        PumpUntil([&] { return handler.packets.size() >= c.packets.size(); }, 3);
        PumpFor(200);
        std::vector<std::string> packets;
        for (const Packet& packet : handler.packets)
            packets.push_back(packet.Command() + "|" + packet.Body());
        const bool closes = c.does == Does::CloseOnA;
        EXPECT_EQ(packets, c.packets) << c.stream;
        EXPECT_EQ(handler.closes, closes ? 1 : 0) << c.stream << ": a handler's close ends the stream once";
        EXPECT_EQ(handler.IsConnected(), !closes) << c.stream;
    }
}
