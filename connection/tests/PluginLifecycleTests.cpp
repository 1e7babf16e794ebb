// The plug-in object of connection.dll as the program sees it: the interface version it answers,
// and a stop and a new start that sign out and in again from the settings of the moment.
#include "ServerFixture.h"

using servertest::SessionTest;

namespace {

TEST_F(SessionTest, PluginLoadAnswersInterfaceVersionFiveOnly)
{
    m_needsServer = false;
    LoadAndStart();
    HMODULE module = LoadLibraryW(u"\\Program Files\\Yarvo\\connection.dll");
    ASSERT_NE(module, nullptr);
    auto load = reinterpret_cast<PluginLoadProc>(GetProcAddressW(module, u"PluginLoad"));
    ASSERT_NE(load, nullptr);
    Plugin* first = nullptr;
    ASSERT_EQ(load(kPluginInterfaceVersion, &first, nullptr), 1);
    const struct {
        int32_t version;
        int32_t result;
    } cases[] = { { 4, 0 }, { 6, 0 }, { kPluginInterfaceVersion, 1 } };
    for (const auto& c : cases) {
        Plugin* plugin = first;
        EXPECT_EQ(load(c.version, &plugin, nullptr), c.result) << c.version;
        EXPECT_EQ(plugin, c.result ? first : nullptr) << c.version;
    }
    FreeLibrary(module);
}

TEST_F(SessionTest, StopSaysByeAndTheNextStartSignsInWithTheSettingsOfThen)
{
    StartServer();
    UseServers(ports);
    WriteCredentials("bob", "bob");
    LoadAndStart();
    ASSERT_TRUE(WaitForState(100));
    QV_PluginStopAll();
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    std::string bye = Control(R"({"cmd": "wait", "command": "BYE", "user": "bob"})");
    EXPECT_NE(bye.find("\"ps\""), std::string::npos) << bye;

    WriteCredentials("demo", "demo");
    QV_PluginStartAll();
    ASSERT_TRUE(WaitForState(100));
    std::string logon = Control(R"({"cmd": "received", "command": "LOGON", "since": 0})");
    EXPECT_NE(logon.rfind("\"name\": \"demo\""), std::string::npos) << logon;
    EXPECT_GT(logon.rfind("\"name\": \"demo\""), logon.find("\"name\": \"bob\""));
}

}
