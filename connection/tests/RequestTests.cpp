// Pending requests by Mesg-Id, the one-at-a-time queue of web requests, and the server list.
#include "PacketConnection.h"
#include "RequestRegistry.h"
#include "ServerList.h"
#include "UrlRequestQueue.h"

#include "../../common/tests/TestDevice.h"
#include "HostSockets.h"

#include <api/Api.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

class RequestTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
    }
    void TearDown() override { QV_API_Cleanup(); }
};

struct Recorded : Request {
    Recorded(const Packet& packet, std::vector<std::string>& log, int intermediateAnswers = 0)
        : Request(packet), m_log(log), m_intermediate(intermediateAnswers) { }
    bool OnResult(int64_t code, const char* text) override
    {
        m_log.push_back(std::to_string(MesgId()) + ":" + std::to_string(code) + ":" + (text ? text : "null"));
        return m_intermediate-- <= 0;
    }
    std::vector<std::string>& m_log;
    int m_intermediate;
};

Packet WithId(const char* command, int32_t id)
{
    Packet packet(command);
    packet.SetHeaderInt("Mesg-Id", id);
    return packet;
}

}

TEST_F(RequestTest, OfflineRequestsFailAtOnceAndOthersWaitForTheirAnswer)
{
    PacketConnection connection;
    int32_t state = 0;
    RequestRegistry registry(connection, [&] { return state; });
    std::vector<std::string> log;
    registry.Send(std::make_shared<Recorded>(WithId("TILE", 7), log));
    EXPECT_EQ(log, (std::vector<std::string> { "7:100:null" }));
    EXPECT_EQ(registry.Count(), 0u);

    state = 130;
    log.clear();
    registry.Send(std::make_shared<Recorded>(WithId("MESG HIST", 8), log, 3));
    registry.Send(std::make_shared<Recorded>(WithId("TILE", 9), log));
    registry.OnResponse(12345, 4, "");
    for (int i = 0; i < 3; ++i)
        registry.OnResponse(8, 0, "");
    registry.OnResponse(8, 8, "");
    registry.OnResponse(8, 8, "");
    EXPECT_EQ(log, (std::vector<std::string> { "8:0:", "8:0:", "8:0:", "8:8:" }));
    EXPECT_EQ(registry.Count(), 1u);
    registry.FailAll();
    EXPECT_EQ(log.back(), "9:100:null");
    EXPECT_EQ(registry.Count(), 0u);
}

TEST_F(RequestTest, ARequestWithoutIdGetsAFreshOneAndTheSameIdReplaces)
{
    PacketConnection connection;
    RequestRegistry registry(connection, [] { return 100; });
    std::vector<std::string> first, second;
    auto fresh = std::make_shared<Recorded>(Packet("TILE"), first);
    EXPECT_NE(fresh->MesgId(), 0);
    EXPECT_EQ(fresh->RequestPacket().GetHeaderInt("Mesg-Id"), fresh->MesgId());
    registry.Send(std::make_shared<Recorded>(WithId("A", 5), first));
    registry.Send(std::make_shared<Recorded>(WithId("B", 5), second));
    EXPECT_EQ(registry.Count(), 1u);
    registry.OnResponse(5, 0, "done");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string> { "5:0:done" }));
}

namespace {

struct Fetch : UrlRequest {
    Fetch(const char* name, std::vector<std::string>& log) : UrlRequest(std::string("http://host/") + name), m_name(name), m_log(log) { }
    void OnResponse(const Packet& answer) override { m_log.push_back(m_name + " answered " + answer.GetHeader("code")); }
    void OnFailed(int32_t code) override { m_log.push_back(m_name + " failed " + std::to_string(code)); }
    std::string m_name;
    std::vector<std::string>& m_log;
};

Packet Answer(const std::shared_ptr<Fetch>& request)
{
    Packet answer("URL");
    answer.SetHeaderInt("Mesg-Id", static_cast<int32_t>(request->MesgId()));
    answer.SetHeader("code", "200");
    return answer;
}

// A packet connection open to a loopback peer, so that what it sends has somewhere to go.
struct OpenConnection {
    bool Open()
    {
        connection.Connect("127.0.0.1", peer.port);
        peer.Accept();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!connection.IsConnected() && std::chrono::steady_clock::now() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            usleep(2000);
        }
        return connection.IsConnected();
    }
    hostsockets::Peer peer;
    PacketConnection connection;
};

}

TEST_F(RequestTest, RequestsMadeDuringAResumeWaitAndAllGoAgainInOrder)
{
    OpenConnection open;
    ASSERT_TRUE(open.Open());
    int32_t state = 100;
    RequestRegistry registry(open.connection, [&] { return state; });
    std::vector<std::string> log;
    auto before = std::make_shared<Recorded>(WithId("EARLIER", 20), log);
    registry.Send(before);
    EXPECT_TRUE(before->Written());
    state = 140;
    auto during = std::make_shared<Recorded>(WithId("LATER", 21), log);
    registry.Send(during);
    EXPECT_FALSE(during->Written());
    state = 100;
    registry.ResendAll();
    EXPECT_TRUE(during->Written());
    std::string received;
    while (received.find("LATER") == std::string::npos) {
        std::string more = open.peer.Read();
        ASSERT_FALSE(more.empty());
        received += more;
    }
    // The earlier request, then both again in id order.
    const size_t first = received.find("EARLIER");
    const size_t again = received.find("EARLIER", first + 1);
    ASSERT_NE(again, std::string::npos);
    EXPECT_LT(again, received.find("LATER"));
}

TEST_F(RequestTest, RequestsWaitUntilTheServerHasSignedTheSessionInAndThenGoInOrder)
{
    // Connecting, proxy tunnel, account creation, "LOGON" sent, waiting to reconnect, resuming:
    // the server would ignore a request. From the sign-in profile on it takes them.
    const struct {
        int32_t state;
        bool written;
    } cases[] = { { 10, false }, { 30, false }, { 35, false }, { 38, false }, { 40, false }, { 130, false },
                  { 140, false }, { 50, true }, { 60, true }, { 70, true }, { 100, true } };
    for (const auto& c : cases) {
        OpenConnection open;
        ASSERT_TRUE(open.Open());
        int32_t state = c.state;
        RequestRegistry registry(open.connection, [&] { return state; });
        std::vector<std::string> log;
        auto first = std::make_shared<Recorded>(WithId("FIRST", 31), log);
        auto second = std::make_shared<Recorded>(WithId("SECOND", 32), log);
        registry.Send(second);
        registry.Send(first);
        EXPECT_EQ(first->Written(), c.written) << c.state;
        EXPECT_EQ(registry.Count(), 2u) << c.state;
        EXPECT_EQ(RequestRegistry::ServerTakesRequests(c.state), c.written) << c.state;
        if (c.written)
            continue;
        state = 50;
        registry.WriteHeld();
        EXPECT_TRUE(first->Written() && second->Written()) << c.state;
        // A second call writes nothing again; a marker written after it ends the reading.
        registry.WriteHeld();
        registry.Send(std::make_shared<Recorded>(WithId("MARK", 33), log));
        std::string received;
        while (received.find("MARK") == std::string::npos) {
            std::string more = open.peer.Read();
            ASSERT_FALSE(more.empty()) << c.state;
            received += more;
        }
        const size_t firstAt = received.find("FIRST"), secondAt = received.find("SECOND");
        ASSERT_NE(secondAt, std::string::npos) << c.state;
        EXPECT_LT(firstAt, secondAt) << c.state;
        EXPECT_EQ(received.find("FIRST", firstAt + 1), std::string::npos) << c.state;
        EXPECT_EQ(received.find("SECOND", secondAt + 1), std::string::npos) << c.state;
        EXPECT_TRUE(log.empty()) << c.state;
    }
}

TEST_F(RequestTest, UrlRequestsGoOneAtATimeFrontFirst)
{
    OpenConnection open;
    ASSERT_TRUE(open.Open());
    PacketConnection& connection = open.connection;
    UrlRequestQueue queue(connection);
    std::vector<std::string> log;
    auto a = std::make_shared<Fetch>("a", log);
    auto b = std::make_shared<Fetch>("b", log);
    auto c = std::make_shared<Fetch>("c", log);
    auto d = std::make_shared<Fetch>("d", log);
    queue.PushBack(a);
    queue.PushBack(b);
    queue.PushBack(c);
    queue.PushFront(d);
    EXPECT_EQ(queue.InFlight(), 1u);
    EXPECT_EQ(queue.Waiting(), 3u);
    // An answer for another id only moves the queue on when nothing is in flight.
    queue.OnResponse(Answer(b));
    EXPECT_TRUE(log.empty());
    queue.OnResponse(Answer(a));
    queue.OnFailure(d->MesgId(), 9);
    EXPECT_EQ(log, (std::vector<std::string> { "a answered 200", "d failed 9" }));
    EXPECT_EQ(queue.InFlight(), 1u);
    EXPECT_EQ(queue.Waiting(), 1u);
    // The session's end fails the waiting request before the one in flight.
    QV_EventRaise(kEventSessionEnded, nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "a answered 200", "d failed 9", "c failed 100", "b failed 100" }));
    EXPECT_EQ(queue.InFlight() + queue.Waiting(), 0u);
}

TEST_F(RequestTest, UrlRequestsWithoutAConnectionFailAtOnceAndDoNotBlockTheQueue)
{
    PacketConnection connection;
    UrlRequestQueue queue(connection);
    std::vector<std::string> log;
    queue.PushBack(std::make_shared<Fetch>("a", log));
    queue.PushFront(std::make_shared<Fetch>("b", log));
    EXPECT_EQ(log, (std::vector<std::string> { "a failed 100", "b failed 100" }));
    EXPECT_EQ(queue.InFlight() + queue.Waiting(), 0u);
}

TEST(ServerList, EntriesFromTheSettingAndTheCommandLine)
{
    struct Case {
        const char* setting;
        const char* commandLine;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        { "a:1,b:2", "", { "a:1", "b:2" } },
        { "a:1,b:2,", "yarvo -host c:3", { "a:1", "b:2", "c:3" } },
        // A port-less entry takes its host up to the next entry's colon.
        { "a:1,nohost,b:2", "", { "a:1", "nohost,b:2", "b:2" } },
        { "a:1,tail", "", { "a:1" } },
    };
    for (const Case& c : cases) {
        ServerList list = ServerList::Build(c.setting, c.commandLine);
        std::vector<std::string> entries;
        for (const ServerEntry& entry : list.Entries())
            entries.push_back(entry.host + ":" + std::to_string(entry.port));
        EXPECT_EQ(entries, c.entries) << c.setting;
    }
    ServerList builtIn = ServerList::Build("", "");
    ASSERT_EQ(builtIn.Entries().size(), 3u);
    std::vector<int32_t> builtInPorts;
    for (const ServerEntry& entry : builtIn.Entries())
        builtInPorts.push_back(entry.port);
    std::sort(builtInPorts.begin(), builtInPorts.end());
    EXPECT_EQ(builtInPorts, (std::vector<int32_t> { 443, 8080, 38535 }));
    EXPECT_FALSE(builtIn.Next());
    EXPECT_FALSE(builtIn.Next());
    EXPECT_TRUE(builtIn.Next());
    EXPECT_EQ(&builtIn.CurrentEntry(), &builtIn.Entries()[0]);
}
