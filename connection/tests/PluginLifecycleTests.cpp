// The plug-in object of connection.dll as the program sees it: the interface version it answers,
// and a stop and a new start that sign out and in again from the settings of the moment.
#include "ServerFixture.h"

#include <map>
#include <vector>

using servertest::SessionTest;

namespace {

// The contacts of the user's own service in each group of the store, group 0 included.
std::map<int64_t, size_t> OwnContactsByGroup()
{
    const OwnedService primary(QV_GetPrimaryService());
    std::vector<int64_t> ids { 0 };
    for (int64_t id = QV_EnumGroupsNext(0); id != 0; id = QV_EnumGroupsNext(id))
        ids.push_back(id);
    std::map<int64_t, size_t> own;
    for (int64_t groupId : ids) {
        const OwnedGroup group(QV_GetGroup(groupId, 0));
        if (!group)
            continue;
        uint32_t count = 0;
        QV_GetGroupMembers(group.Get(), nullptr, nullptr, &count);
        std::vector<ContactHandle> members(count);
        QV_GetGroupMembers(group.Get(), members.data(), nullptr, &count);
        own[groupId] = 0;
        for (uint32_t i = 0; i < count; ++i) {
            ContactData record {};
            record.size = sizeof record;
            QV_GetContactData(members[i], &record);
            own[groupId] += record.service == primary.Get() ? 1 : 0;
        }
    }
    return own;
}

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

// The session brought the user's own contacts: when the plug-in stops, neither the contact list
// (group 0) nor any group keeps one of them.
TEST_F(SessionTest, StopTakesTheOwnContactsOutOfEveryGroup)
{
    SignInAsDemo();
    ASSERT_TRUE(PumpUntil([] { return OwnContactsByGroup()[5001] > 0; })) << "the room's members arrived";
    const std::map<int64_t, size_t> before = OwnContactsByGroup();
    ASSERT_GT(before.at(0), 0u);
    QV_PluginStopAll();
    const std::map<int64_t, size_t> after = OwnContactsByGroup();
    EXPECT_EQ(after.size(), before.size()) << "the groups themselves stay for the next sign-in to renew";
    for (const auto& [group, count] : after)
        EXPECT_EQ(count, 0u) << "group " << group;
}

}
