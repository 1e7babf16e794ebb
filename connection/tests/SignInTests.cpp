// The plug-in signing in to the development server over loopback, directly and through a proxy.
#include "ServerFixture.h"

#include <common/TextConversion.h>

using servertest::SessionTest;

namespace {

const std::vector<int32_t> kDirectSignIn { 10, 30, 40, 50, 60, 70, 100 };

}

TEST_F(SessionTest, SignsInWithTheEncipheredAuth)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100)) << "state " << QV_GetVariantLong(kVariantConnectionState);
    EXPECT_EQ(states, kDirectSignIn);
    ServiceData record = PrimaryRecord();
    EXPECT_NE(record.state, 0);
    // The plain password never stays in the settings; its digest is kept enciphered.
    char text[64] = {};
    QV_GetSettingString("connection.pass", "", text, sizeof text);
    EXPECT_STREQ(text, "");
    QV_GetEncryptedSettingString("connection.epwd", "", text, sizeof text);
    EXPECT_EQ(std::string(text).size(), 32u);
}

TEST_F(SessionTest, SignsInWithThePlainAuth)
{
    StartServer({ "--plain-auth" });
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(states, kDirectSignIn);
}

TEST_F(SessionTest, WrongPasswordEndsOfflineWithoutReconnecting)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "not the password");
    LoadAndStart();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty() && QV_GetVariantLong(kVariantConnectionState) == 0; }));
    ServiceData record = PrimaryRecord();
    EXPECT_EQ(record.statusCode, 6);
    EXPECT_EQ(record.autoConnect, 0);
    EXPECT_NE(WideToUtf8(boxes[0]).find("login incorrect"), std::string::npos);
    // No reconnect follows.
    PumpFor(6500);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(std::count(states.begin(), states.end(), 40), 1);
}

TEST_F(SessionTest, GhostedEndsOfflineWithoutReconnecting)
{
    StartServer({ "--ghost-on-recv", "AUTH" });
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_TRUE(PumpUntil([&] { return PrimaryRecord().statusCode == 1 && QV_GetVariantLong(kVariantConnectionState) == 0; }));
    EXPECT_EQ(PrimaryRecord().autoConnect, 0);
    PumpFor(6500);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    EXPECT_EQ(std::count(states.begin(), states.end(), 40), 1);
}

TEST_F(SessionTest, RefusedPortMovesToTheNextServer)
{
    StartServer({ "--dead-port", "0" });
    ASSERT_EQ(deadPorts.size(), 1u);
    UseServers({ deadPorts[0], ports[0] });
    WriteCredentials("demo", "demo");
    QV_SetSettingLong("Connection/NoAutoDial", 1);
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100, 40));
    // The refused attempt waits out the first back-off, then signs in on the second entry.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], 30);
    EXPECT_NE(std::find(states.begin(), states.end(), 130), states.end());
    EXPECT_EQ(states.back(), 100);
}

TEST_F(SessionTest, SignsInThroughTheProxy)
{
    StartServer();
    StartProxy();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    UseProxy(1);
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(states, (std::vector<int32_t> { 10, 30, 35, 40, 50, 60, 70, 100 }));
}

TEST_F(SessionTest, SignsInThroughTheProxyWithBasicAuthorisation)
{
    StartServer();
    StartProxy("proxyuser proxypass");
    UseServers(ports);
    WriteCredentials("demo", "demo");
    UseProxy(2, "proxyuser", "proxypass");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));
    EXPECT_EQ(states, (std::vector<int32_t> { 10, 30, 35, 40, 50, 60, 70, 100 }));
}

TEST_F(SessionTest, ProxyRefusalEndsOfflineWithTheProxyMessage)
{
    StartServer();
    StartProxy("proxyuser proxypass");
    UseServers(ports);
    WriteCredentials("demo", "demo");
    UseProxy(2, "proxyuser", "wrong");
    LoadAndStart();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty() && QV_GetVariantLong(kVariantConnectionState) == 0; }));
    ServiceData record = PrimaryRecord();
    EXPECT_EQ(record.autoConnect, 0);
    ASSERT_NE(record.statusText, nullptr);
    EXPECT_EQ(std::string(record.statusText).rfind("HTTP/", 0), 0u);
    EXPECT_NE(WideToUtf8(boxes[0]).find("proxy rejected connection"), std::string::npos);
    EXPECT_EQ(std::find(states.begin(), states.end(), 40), states.end());
    PumpFor(6500);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
}

TEST_F(SessionTest, HostilePacketsCloseTheConnectionAndTheReconnectFollows)
{
    StartServer({ "--malformed", "negative-length" });
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    // The packet comes right after the sign-in profile: the connection closes, and after the
    // back-off a fresh "LOGON" goes out.
    ASSERT_TRUE(PumpUntil([&] { return std::count(states.begin(), states.end(), 40) >= 2; }));
    auto closed = std::find(states.begin(), states.end(), 130);
    ASSERT_NE(closed, states.end());
    EXPECT_EQ(*(closed - 1), 0);
}

namespace {

// The "LOGON" packets the server took, each from its command on, as the control port gives them.
class LogonTest : public SessionTest {
protected:
    std::vector<std::string> Logons()
    {
        const std::string answer = Control(R"({"cmd": "received", "command": "LOGON"})");
        const std::string marker = "\"command\": \"LOGON\"";
        std::vector<std::string> logons;
        for (size_t at = answer.find(marker); at != std::string::npos;) {
            const size_t next = answer.find(marker, at + 1);
            logons.push_back(answer.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return logons;
    }
};

}

// "Capabilities" of "LOGON": the base bits and one bit per setting; a session without a resume
// key names no "Sub-Id".
TEST_F(LogonTest, CarriesTheCapabilitiesOfItsSettings)
{
    struct Case {
        int32_t bridgeHistory;
        int32_t spamFilter;
        int32_t primarySpamFilter;
        const char* capabilities;
    };
    const Case cases[] = {
        { 0, 0, 0, "1031" },
        { 1, 1, 1, "5263" },
        { 0, 1, 0, "1039" },
        { 1, 0, 0, "1159" },
        { 0, 0, 1, "5127" },
    };
    StartServer();
    UseServers(ports);
    WriteCredentials("demo", "demo");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));
    for (const Case& c : cases) {
        QV_PluginStopAll();
        QV_SetSettingLong("Connection/EnableBridgeHistory", c.bridgeHistory);
        QV_SetSettingLong("Connection/EnableSpamFilter", c.spamFilter);
        QV_SetSettingLong("Connection/EnablePrimarySpamFilter", c.primarySpamFilter);
        const size_t logons = Logons().size();
        QV_PluginStartAll();
        ASSERT_TRUE(WaitForState(100)) << c.capabilities;
        const std::vector<std::string> received = Logons();
        ASSERT_EQ(received.size(), logons + 1) << c.capabilities;
        const std::string& last = received.back();
        const std::string marker = "\"capabilities\": \"";
        const size_t at = last.find(marker);
        ASSERT_NE(at, std::string::npos) << last;
        EXPECT_EQ(last.substr(at + marker.size(), last.find('"', at + marker.size()) - at - marker.size()),
                  c.capabilities);
        EXPECT_EQ(last.find("\"sub-id\""), std::string::npos) << last;
    }
}
