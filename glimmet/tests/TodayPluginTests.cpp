// glimmet.dll as the program's plug-in: what it copies into the shared data and when, and how it
// puts the Today item on a Pocket PC's Today screen or takes it off.
#include "GlimmetFixture.h"

#include <cstring>

namespace {

using glimmettest::BroadcastListener;
using glimmettest::GlimmetTest;
using glimmettest::kItemPremium;
using glimmettest::ReadRegistryDword;
using glimmettest::ReadRegistryText;

const std::u16string kItemKey = u"Software\\Microsoft\\Today\\Items\\Yarvo";

TEST_F(GlimmetTest, LoadsOnlyForItsInterfaceVersion)
{
    pluginloading::ExpectLoadsOnlyForItsInterfaceVersion(Module());
}

TEST_F(GlimmetTest, StartWithoutTheItemRecordsItAbsentAndTellsNobody)
{
    QV_SetSettingLong("Core/Glimmet", 1);
    BroadcastListener listener;
    Plugin* plugin = LoadAndStart();
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 0) << "the option shows the truth";
    EXPECT_EQ(listener.HomeChanges(), 0);
    EXPECT_EQ(shared->running, 1);
    plugin->Stop();
    EXPECT_EQ(shared->running, 0);
    EXPECT_EQ(plugin->started, 0);
}

TEST_F(GlimmetTest, TheOptionPutsTheTodayItemOnAndTakesItOff)
{
    BroadcastListener listener;
    LoadAndStart();
    QV_SetSettingLong("Core/Glimmet", 1);
    QV_EventRaise("glimmet.enabled", nullptr);
    EXPECT_EQ(listener.HomeChanges(), 1) << "the Today screen reloads its items";
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"\\Program Files\\Yarvo\\glimmet.dll");
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kItemKey, u"Type"), 4u);
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1u);
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kItemKey, u"Options"), 0u);
    EXPECT_EQ(ReadRegistryDword(HKEY_LOCAL_MACHINE, kItemKey, u"Selectability"), 1u);

    // The next start finds it there and says so.
    QV_PluginStopAll();
    QV_SetSettingLong("Core/Glimmet", 0);
    QV_PluginStartAll();
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 1);
    EXPECT_EQ(listener.HomeChanges(), 2);

    QV_SetSettingLong("Core/Glimmet", 0);
    QV_EventRaise("glimmet.enabled", nullptr);
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"<missing>");
    EXPECT_EQ(listener.HomeChanges(), 3);
}

TEST_F(GlimmetTest, UninstallTakesTheTodayItemOff)
{
    LoadAndStart();
    QV_SetSettingLong("Core/Glimmet", 1);
    QV_EventRaise("glimmet.enabled", nullptr);
    ASSERT_NE(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"<missing>");
    QV_EventRaise(kEventUninstall, nullptr);
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"<missing>");
}

TEST_F(GlimmetTest, ADisabledItemIsNotInstalled)
{
    LoadAndStart();
    QV_SetSettingLong("Core/Glimmet", 1);
    QV_EventRaise("glimmet.enabled", nullptr);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kItemKey.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const DWORD off = 0;
    RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);
    QV_PluginStopAll();
    QV_PluginStartAll();
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 0);
}

TEST_F(GlimmetTest, TheAccountsStateIsCopiedOnlyInThePremiumStateThatCarriesIt)
{
    QV_SetVariantLong(kVariantPrivileges, 0x800);
    LoadAndStart();
    SetPrimary("Ada", "ada", 1, 1);
    QV_SetVariantLong(kVariantUnreadCount, 3);
    EXPECT_EQ(shared->unreadCount, 0) << "premium state 1";
    EXPECT_STREQ(shared->nickname, "");

    QV_SetVariantLong(kVariantPrivileges, kItemPremium);
    QV_SetVariantLong(kVariantUnreadCount, 4);
    EXPECT_EQ(shared->unreadCount, 4);
    SetPrimary((std::string(300, 'n')).c_str(), "ada", 1, 2);
    EXPECT_EQ(std::string(shared->nickname), std::string(255, 'n'));
    EXPECT_STREQ(shared->username, "ada");
    EXPECT_EQ(shared->presence, 1);
    EXPECT_EQ(shared->requestedPresence, 2);

    // A change of the connection state copies the service again.
    ServiceHandle primary = QV_GetPrimaryService();
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskState;
    record.state = 0;
    QV_SetServiceData(primary, &record);
    QV_ReleaseService(primary);
    EXPECT_EQ(shared->presence, 0);
}

TEST_F(GlimmetTest, APhoneOfNeitherKindGetsNoItem)
{
    testdevice::ScreenScope screen(240, 320, 96, u"Desktop");
    BroadcastListener listener;
    LoadAndStart();
    QV_SetSettingLong("Core/Glimmet", 1);
    QV_EventRaise("glimmet.enabled", nullptr);
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"<missing>");
    EXPECT_EQ(listener.HomeChanges(), 0);
}

// Stopped while it mirrors the account onto the item, the plug-in hears nothing more: whatever the
// account, the unread count, the option or an uninstall do afterwards, the shared data keeps what
// the stop left, the item stays on the Today screen and the screen is not asked to reload.
TEST_F(GlimmetTest, StoppedInTheMiddleOfItsWorkItHearsNothingMore)
{
    QV_SetVariantLong(kVariantPrivileges, kItemPremium);
    BroadcastListener listener;
    Plugin* plugin = LoadAndStart();
    QV_SetSettingLong("Core/Glimmet", 1);
    QV_EventRaise("glimmet.enabled", nullptr);
    SetPrimary("Ada", "ada", 1, 1);
    QV_SetVariantLong(kVariantUnreadCount, 2);
    ASSERT_EQ(shared->unreadCount, 2);

    plugin->Stop();
    const GlimmetSharedData atStop = *shared;
    EXPECT_EQ(atStop.running, 0);
    const int reloads = listener.HomeChanges();

    SetPrimary("Bea", "bea", 2, 5);
    QV_SetVariantLong(kVariantUnreadCount, 9);
    QV_SetVariantLong(kVariantConnectionState, 100);
    QV_SetSettingLong("Core/Glimmet", 0);
    QV_EventRaise("glimmet.enabled", nullptr);
    QV_EventRaise(kEventUninstall, nullptr);
    EXPECT_EQ(listener.HomeChanges(), reloads);
    EXPECT_EQ(std::memcmp(shared, &atStop, sizeof atStop), 0) << "nickname now " << shared->nickname;
    EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), u"\\Program Files\\Yarvo\\glimmet.dll");
}

}
