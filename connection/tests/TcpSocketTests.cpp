// The socket's worker threads as the UI thread meets them: a name lookup that never answers holds
// up neither the next attempt nor the socket's end, and the attempt let go is never heard from.
#include "HostSockets.h"
#include "MessagePump.h"

#include "../../common/tests/TestDevice.h"

#include <api/Api.h>
#include <net/SocketNotifyWindow.h>
#include <net/TcpSocket.h>
#include <platform/DeviceSimulator.h>
#include <platform_fault_test.h>
#include <platform_wake_test.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simulator = platform::simulator;

namespace {

constexpr const char* kStuckHost = "stuck.example";

class RecordingSocket : public TcpSocket {
public:
    void OnConnected() override
    {
        ++connected;
        TcpSocket::OnConnected();
    }
    void OnError(int32_t code) override
    {
        ++errors;
        TcpSocket::OnError(code);
    }
    void OnReceived() override
    {
        ++notices;
        received = ReceiveBuffer();
    }
    void OnClosed() override
    {
        ++closes;
        TcpSocket::OnClosed();
    }
    void OnDataConnection(bool up) override { dataConnections.push_back(up); }
    void OnSent() override { ++sentNotices; }
    void Queue(const std::string& bytes) { SendBuffer() += bytes; }
    std::string Unsent() { return SendBuffer(); }
    int sentNotices { 0 };
    int connected { 0 };
    int errors { 0 };
    int notices { 0 };
    int closes { 0 };
    std::vector<bool> dataConnections;
    std::string received;
};

// Answers the stuck lookup after a while, so that code waiting on it fails the test instead of
// hanging it; tells whether it had to.
class LookupRescue {
public:
    LookupRescue()
        : m_thread([this] {
            std::unique_lock<std::mutex> hold(m_lock);
            if (!m_done.wait_for(hold, std::chrono::seconds(5), [this] { return m_cancelled; })) {
                m_fired = true;
                simulator::MapHost(kStuckHost, "127.0.0.1");
            }
        })
    {
    }
    ~LookupRescue()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_cancelled = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_cancelled { false };
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};

class TcpSocketTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        simulator::Reset();
        simulator::MapHost(kStuckHost, "hang");
    }

    void TearDown() override
    {
        simulator::UseHostClock();
        // Lets an abandoned worker finish its lookup and end.
        simulator::Reset();
        QV_API_Cleanup();
    }

    bool Pump(const std::function<bool()>& condition, int milliseconds = 5000)
    {
        return pump::Until(condition, std::chrono::milliseconds(milliseconds));
    }

    void PumpFor(int milliseconds) { pump::For(std::chrono::milliseconds(milliseconds)); }

    void ConnectTo(hostsockets::Peer& peer, RecordingSocket& socket)
    {
        socket.Connect("127.0.0.1", peer.port);
        peer.Accept();
        ASSERT_TRUE(Pump([&] { return socket.connected == 1; }));
    }

    // Connected, the device clock held, and "one\n" read.
    void ReadOneLineWithTheClockHeld(hostsockets::Peer& peer, RecordingSocket& socket)
    {
        ConnectTo(peer, socket);
        simulator::HoldClock();
        ASSERT_TRUE(peer.Write("one\n"));
        ASSERT_TRUE(Pump([&] { return socket.received == "one\n"; }));
    }

    // Starts an attempt whose worker is inside the lookup by the time this returns. Its port
    // refuses: once the lookup answers, a worker still waited for ends at once.
    static void ConnectToStuckHost(TcpSocket& socket)
    {
        socket.Connect(kStuckHost, hostsockets::FreePort());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
};

TEST_F(TcpSocketTest, ANewAttemptGoesAtOnceWhileTheLastOneIsStuckInItsNameLookup)
{
    hostsockets::Peer peer;
    RecordingSocket socket;
    ConnectToStuckHost(socket);
    {
        LookupRescue rescue;
        socket.Connect("127.0.0.1", peer.port);
        EXPECT_FALSE(rescue.Fired()) << "the UI thread waited for the name lookup";
    }
    peer.Accept();
    ASSERT_TRUE(Pump([&] { return socket.connected == 1; }));

    // The lookup answers late: the attempt it belonged to stays silent.
    simulator::MapHost(kStuckHost, "127.0.0.1");
    PumpFor(300);
    EXPECT_EQ(socket.connected, 1);
    EXPECT_EQ(socket.errors, 0);
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(TcpSocketTest, TheSocketEndsAtOnceWhileItsWorkerIsStuckInANameLookup)
{
    auto socket = std::make_unique<RecordingSocket>();
    ConnectToStuckHost(*socket);
    {
        LookupRescue rescue;
        socket.reset();
        EXPECT_FALSE(rescue.Fired()) << "the socket's end waited for the name lookup";
    }
    // The worker outlives the socket; when its lookup answers it must touch nothing of it.
    simulator::MapHost(kStuckHost, "127.0.0.1");
    PumpFor(300);
}

// True while a socket notice waits in the thread's queue.
bool SocketNoticeQueued()
{
    MSG message;
    return PeekMessageW(&message, nullptr, SocketNotifyWindow::kConnected, SocketNotifyWindow::kLastNotice,
               PM_NOREMOVE) != 0;
}

// The device refuses the attempt's socket or thread: the attempt has no worker and posts its own
// failure. A socket that lives hears of it once; one that goes first takes the notice with it,
// so nothing is delivered to it after it is freed.
TEST_F(TcpSocketTest, AnAttemptThatGetsNoSocketOrThreadFailsOnceAndItsNoticeGoesWithTheSocket)
{
    struct Case {
        const char* refused;
        DWORD error;
        bool dial;
    };
    const Case cases[] = { { "socket", WSAENOBUFS, false }, { "CreateThread", ERROR_NOT_ENOUGH_MEMORY, false },
        { "CreateThread", ERROR_NOT_ENOUGH_MEMORY, true } };
    for (const Case& c : cases) {
        for (bool socketGoesFirst : { false, true }) {
            SCOPED_TRACE(std::string(c.refused) + (c.dial ? " dialling" : " connecting")
                + (socketGoesFirst ? ", socket gone first" : ""));
            auto socket = std::make_unique<RecordingSocket>();
            PlatformTest_FailCalls(c.refused, 0, 1, c.error);
            if (c.dial)
                socket->StartDataConnection();
            else
                socket->Connect("127.0.0.1", hostsockets::FreePort());
            PlatformTest_FailCalls(c.refused, 0, 0, 0);
            ASSERT_TRUE(SocketNoticeQueued()) << "the failure is posted, not reported in the call";
            if (socketGoesFirst) {
                socket.reset();
                EXPECT_FALSE(SocketNoticeQueued());
                PumpFor(50);
                continue;
            }
            if (c.dial) {
                ASSERT_TRUE(Pump([&] { return !socket->dataConnections.empty(); }));
                EXPECT_EQ(socket->dataConnections, std::vector<bool> { false });
            } else {
                ASSERT_TRUE(Pump([&] { return socket->errors > 0; }));
                EXPECT_EQ(socket->closes, 1);
            }
            PumpFor(50);
            EXPECT_EQ(socket->errors, c.dial ? 0 : 1);
        }
    }
}

// A send that would block keeps what it could not send for the next flush, in order, and the
// flush still reports success: the connection stays.
TEST_F(TcpSocketTest, AWouldBlockKeepsTheUnsentTailForTheNextFlush)
{
    hostsockets::Peer peer;
    RecordingSocket socket;
    ConnectTo(peer, socket);
    std::string bytes;
    for (int i = 0; bytes.size() < 3000; ++i)
        bytes += std::to_string(i) + ",";
    bytes.resize(3000);
    socket.Queue(bytes);
    // Two sends of 1,024 bytes go; the third would block.
    PlatformTest_FailCalls("send", 2, 1, WSAEWOULDBLOCK);
    EXPECT_TRUE(socket.Flush());
    PlatformTest_FailCalls("send", 0, 0, 0);
    EXPECT_EQ(socket.Unsent(), bytes.substr(2048));
    EXPECT_EQ(socket.sentNotices, 1);
    EXPECT_EQ(socket.errors, 0);
    EXPECT_TRUE(socket.IsConnected());
    EXPECT_TRUE(socket.Flush());
    EXPECT_EQ(socket.Unsent(), "");
    std::string received;
    while (received.size() < bytes.size()) {
        const std::string more = peer.Read();
        if (more.empty())
            break;
        received += more;
    }
    EXPECT_TRUE(received == bytes) << "bytes lost, repeated or out of order";
}

TEST_F(TcpSocketTest, ATrickleOfSmallPacketsYieldsBetweenNotices)
{
    hostsockets::Peer peer;
    RecordingSocket socket;
    ReadOneLineWithTheClockHeld(peer, socket);
    // Nothing waited after that read: the worker pauses, and the held clock keeps it there.
    ASSERT_TRUE(peer.Write("two\n"));
    PumpFor(300);
    EXPECT_EQ(socket.received, "one\n");

    simulator::AdvanceClock(100);
    ASSERT_TRUE(Pump([&] { return socket.received == "one\ntwo\n"; }));
    EXPECT_EQ(socket.notices, 2);
}

TEST_F(TcpSocketTest, AnIdleConnectionsWorkerSleepsUntilTheNextBytes)
{
    hostsockets::Peer peer;
    RecordingSocket socket;
    ReadOneLineWithTheClockHeld(peer, socket);
    PumpFor(50);

    PlatformTest_Wakes before {}, after {};
    PlatformTest_GetWakes(&before);
    for (int step = 0; step < 6; ++step) {
        simulator::AdvanceClock(10000);
        PumpFor(20);
    }
    PlatformTest_GetWakes(&after);
    EXPECT_EQ(after.sockets - before.sockets, 0) << "the worker looked at a quiet socket";
    EXPECT_EQ(after.objects - before.objects, 0) << "the worker woke from a pause with nothing to read";

    // The pause after the last read is long over: the next bytes are told at once.
    ASSERT_TRUE(peer.Write("two\n"));
    ASSERT_TRUE(Pump([&] { return socket.received == "one\ntwo\n"; }));
    EXPECT_EQ(socket.notices, 2);
}

TEST_F(TcpSocketTest, ALargeProfileArrivesWholeAndInOrderOverManyNotices)
{
    hostsockets::Peer peer;
    RecordingSocket socket;
    ConnectTo(peer, socket);

    std::string profile;
    for (int line = 0; profile.size() < 20 * TcpSocket::kReceivePerNotice; ++line)
        profile += "contact " + std::to_string(line) + "\n";
    std::thread writer([&] { peer.Write(profile); });
    const bool whole = Pump([&] { return socket.received.size() >= profile.size(); }, 60000);
    writer.join();
    ASSERT_TRUE(whole) << socket.received.size() << " of " << profile.size() << " bytes";
    EXPECT_TRUE(socket.received == profile) << "bytes lost, repeated or out of order";
    EXPECT_GE(socket.notices, 20);
}

}
