// The premium, connection and regional tabs of the settings window: which tabs an account sees,
// the premium options and the home-screen switch, the theme and font taking effect at once, the
// proxy rows following their boxes, and the languages offered from the files beside the program.
#include "SettingsWindowFixture.h"

#include "shell/AccountPage.h"
#include "shell/ConnectionPage.h"
#include "shell/GeneralPage.h"
#include "shell/RegionalPage.h"

#include <api/Connection.h>
#include <api/Names.h>
#include <api/Settings.h>
#include <language/LanguageManager.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <platform/DeviceSimulator.h>

#include <set>

namespace {

// A premium account: the premium and the extended premium bits.
constexpr int32_t kPremiumPrivilege = 0x100800;
int g_glimmetEvents = 0;

class AccountPageTest : public SettingsWindowTest {
protected:
    AccountPageTest()
    {
        QV_SetVariantLong(kVariantPrivileges, kPremiumPrivilege);
        g_glimmetEvents = 0;
        m_glimmet = QV_EventSubscribe([](void*, void*) -> intptr_t { return ++g_glimmetEvents, 0; },
                                      kEventGlimmetEnabled, nullptr, 0);
    }
    ~AccountPageTest() override
    {
        Close();
        QV_EventUnsubscribe(m_glimmet);
        platform::simulator::SetOsVersion(5, 2, 1235);
        ReleaseThemeManager();
        ResetFonts();
    }

    static std::u16string ComboText(ComboBox& box, int index)
    {
        WCHAR text[128] {};
        SendMessageW(box.hwnd(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static int ComboCount(ComboBox& box) { return static_cast<int>(SendMessageW(box.hwnd(), CB_GETCOUNT, 0, 0)); }
    static void Choose(ComboBox& box, int index)
    {
        SendMessageW(box.hwnd(), CB_SETCURSEL, index, 0);
        SendMessageW(GetParent(box.hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box.hwnd()), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(box.hwnd()));
        PlatformTest_RunUntilIdle();
    }

private:
    Subscription* m_glimmet { nullptr };
};

TEST_F(SettingsWindowTest, AnAccountWithoutPremiumSeesFiveTabs)
{
    // Signed in or not: the account's own pages belong to the service settings window.
    for (int32_t state : { 0, 100 }) {
        SCOPED_TRACE(state);
        QV_SetVariantLong(kVariantConnectionState, state);
        SettingsWindow* window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(TabTitles(window), (std::vector<std::u16string> { Phrase("general"), Phrase("display"),
                                                                     Phrase("alerts"), Phrase("regional"),
                                                                     Phrase("connection") }));
        Close();
    }
    QV_SetVariantLong(kVariantConnectionState, 0);
}

TEST_F(AccountPageTest, APremiumAccountSeesItsOwnTabFourth)
{
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TabTitles(window).size(), 6u);
    EXPECT_EQ(TabTitles(window).at(3), Phrase("premium"));
    auto* page = ShowPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(IsWindowVisible(page->UpgradeButton().hwnd()));
    EXPECT_TRUE(page->Check(AccountPage::ShowAvatars).IsEnabled());
    EXPECT_TRUE(IsWindowEnabled(page->ThemeList().hwnd()));
    WCHAR text[128] {};
    GetWindowTextW(page->AdvertsText(), text, 128);
    EXPECT_EQ(std::u16string(text), Phrase("adverts disabled"));
    Picture("settings-premium-unlocked-240x320");
}

TEST_F(AccountPageTest, TheHomeScreenRowFollowsThePhonesVersion)
{
    struct Case {
        DWORD major, minor, build;
        bool shown;
    };
    for (const Case& c : { Case { 5, 2, 21888, true }, Case { 5, 2, 21889, false }, Case { 5, 1, 30000, true },
                           Case { 6, 0, 100, false } }) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.build));
        platform::simulator::SetOsVersion(c.major, c.minor, c.build);
        SettingsWindow* window = Open();
        auto* page = FindPage<AccountPage>(window);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GlimmetRowShown(), c.shown);
        QV_SetSettingLong("Core/Glimmet", 0);
        page->Check(AccountPage::EnableGlimmet).SetChecked(true);
        Confirm(window);
        EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), c.shown ? 1 : 0) << "an absent row is never stored";
        QV_SetSettingLong("Core/Glimmet", 0);
    }
}

TEST_F(AccountPageTest, SwitchingTheHomeScreenItemRaisesItsEventOnce)
{
    SettingsWindow* window = Open();
    auto* page = FindPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    Confirm(window);
    EXPECT_EQ(g_glimmetEvents, 0) << "no change, no event";

    window = Open();
    page = ShowPage<AccountPage>(window);
    Tap(page->Check(AccountPage::EnableGlimmet).hwnd());
    Confirm(window);
    EXPECT_EQ(g_glimmetEvents, 1);
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 1);
}

// The page opened while the sign-in still fetches stored messages: the user's choices survive the
// connection coming online before "ok".
TEST_F(AccountPageTest, ChoicesMadeBeforeTheConnectionComesOnlineAreKept)
{
    QV_SetVariantLong(kVariantConnectionState, ConnectionState::SyncStored);
    SettingsWindow* window = Open();
    auto* page = ShowPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    Tap(page->Check(AccountPage::EnableGlimmet).hwnd());
    Tap(page->Check(AccountPage::ShowAvatars).hwnd());
    QV_SetVariantLong(kVariantConnectionState, ConnectionState::Online);
    PlatformTest_RunUntilIdle();
    Confirm(window);
    EXPECT_EQ(g_glimmetEvents, 1);
    EXPECT_EQ(QV_GetSettingLong("Core/Glimmet", -1), 1);
    EXPECT_EQ(QV_GetSettingLong(kSettingShowAvatars, -1), 0);
}

TEST_F(AccountPageTest, TheBridgeHistoryChoiceWaitsForTheNextSignIn)
{
    QV_SetSettingLong(kSettingEnableBridgeHistory, 0);
    SettingsWindow* window = Open();
    auto* page = FindPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    page->Check(AccountPage::SaveBridgeMessages).SetChecked(true);
    Confirm(window);
    EXPECT_EQ(boxes, std::vector<std::u16string> { Phrase("changes require restart") });
    EXPECT_EQ(QV_GetSettingLong(kSettingEnableBridgeHistory, -1), 1);
}

TEST_F(AccountPageTest, LosingPremiumAfterSignInLocksTheChoicesAndKeepsTheirValues)
{
    QV_SetSettingLong(kSettingShowAvatars, 0);
    SettingsWindow* window = Open();
    auto* page = ShowPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    QV_SetVariantLong(kVariantPrivileges, 0);
    QV_SetVariantLong(kVariantConnectionState, 100);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(page->Check(AccountPage::ShowAvatars).IsEnabled());
    EXPECT_FALSE(IsWindowEnabled(page->ThemeList().hwnd()));
    EXPECT_TRUE(IsWindowVisible(page->UpgradeButton().hwnd()));
    Picture("settings-premium-locked-240x320");

    platform_test::ClearShellExecutions();
    Tap(page->UpgradeButton().hwnd());
    auto executions = platform_test::ShellExecutions();
    ASSERT_EQ(executions.size(), 1u);
    EXPECT_EQ(executions[0].verb, u"open");
    EXPECT_EQ(executions[0].file, u"http://www.yarvo.com/upgrade-account?platform=WinMobile");

    page->Check(AccountPage::ShowAvatars).SetChecked(true);
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong(kSettingShowAvatars, -1), 0) << "a locked box is never stored";
}

TEST_F(AccountPageTest, ThemeAndFontTakeEffectAtOnceAndStayWhenCancelled)
{
    SettingsWindow* window = Open();
    auto* page = ShowPage<AccountPage>(window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ComboCount(page->ThemeList()), 5);
    EXPECT_EQ(ComboText(page->ThemeList(), 0), Phrase("classic"));
    Choose(page->ThemeList(), ThemeManager::Ice);
    EXPECT_EQ(GetThemeManager()->CurrentIndex(), static_cast<uint32_t>(ThemeManager::Ice));

    std::vector<std::u16string> faces;
    for (int i = 0; i < ComboCount(page->FontList()); ++i)
        faces.push_back(ComboText(page->FontList(), i));
    ASSERT_FALSE(faces.empty());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_EQ(std::set<std::u16string>(faces.begin(), faces.end()).size(), faces.size()) << "each face once";
    int other = faces.front() == GetFontName() ? static_cast<int>(faces.size()) - 1 : 0;
    Choose(page->FontList(), other);
    EXPECT_EQ(GetFontName(), faces[static_cast<size_t>(other)]);
    Picture("settings-premium-ice-240x320");

    ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 1));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetThemeManager()->CurrentIndex(), static_cast<uint32_t>(ThemeManager::Ice));
    EXPECT_EQ(GetFontName(), faces[static_cast<size_t>(other)]);
}

class ConnectionPageTest : public SettingsWindowTest {
protected:
    static std::u16string Text(HWND edit)
    {
        WCHAR text[128] {};
        GetWindowTextW(edit, text, 128);
        return text;
    }
    static bool RowShown(ConnectionPage* page, ConnectionPage::Field field)
    {
        bool heading = IsWindowVisible(page->Heading(field)) != 0;
        EXPECT_EQ(heading, IsWindowVisible(page->Edit(field)) != 0);
        return heading;
    }
};

TEST_F(ConnectionPageTest, TheProxyRowsFollowTheirBoxesAndKeepTheirPlace)
{
    QV_SetSettingLong("Connection/Proxy/Type", 1);
    QV_SetSettingString("Connection/Proxy/Host", "proxy.example.org");
    QV_SetSettingLong("Connection/Proxy/Port", 3128);
    SettingsWindow* window = Open();
    auto* page = ShowPage<ConnectionPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->UseProxy().IsChecked());
    EXPECT_FALSE(page->UseAuthentication().IsChecked());
    EXPECT_TRUE(RowShown(page, ConnectionPage::Host));
    EXPECT_FALSE(RowShown(page, ConnectionPage::Username));
    EXPECT_FALSE(RowShown(page, ConnectionPage::Password));
    EXPECT_EQ(Text(page->Edit(ConnectionPage::Host)), u"proxy.example.org");
    RECT before {};
    GetWindowRect(page->Edit(ConnectionPage::Password), &before);

    Tap(page->UseAuthentication().hwnd());
    EXPECT_TRUE(RowShown(page, ConnectionPage::Username)) << "shown at once";
    EXPECT_TRUE(RowShown(page, ConnectionPage::Password));
    RECT after {};
    GetWindowRect(page->Edit(ConnectionPage::Password), &after);
    EXPECT_EQ(after.top, before.top) << "hidden rows kept their place";
    Picture("settings-connection-proxy-240x320");

    SetWindowTextW(page->Edit(ConnectionPage::Username), u"anna");
    SetWindowTextW(page->Edit(ConnectionPage::Password), u"s3cret");
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Type", -1), 2);
    char text[128] {};
    QV_GetSettingString("Connection/Proxy/Password", "", text, sizeof text);
    EXPECT_STREQ(text, "s3cret");

    window = Open();
    page = ShowPage<ConnectionPage>(window);
    Tap(page->UseProxy().hwnd());
    EXPECT_FALSE(RowShown(page, ConnectionPage::Host));
    EXPECT_FALSE(IsWindowVisible(page->UseAuthentication().hwnd()));
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Type", -1), 0);
    QV_GetSettingString("Connection/Proxy/Username", "", text, sizeof text);
    EXPECT_STREQ(text, "anna") << "the proxy's values survive switching it off";
}

TEST_F(ConnectionPageTest, APortLeftEmptyIsStoredAsZeroAndShownSo)
{
    SettingsWindow* window = Open();
    auto* page = FindPage<ConnectionPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page->Edit(ConnectionPage::Port)), u"");
    page->PreventDialling().SetChecked(true);
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Port", -1), 0);
    EXPECT_EQ(QV_GetSettingLong("Connection/NoAutoDial", -1), 1);

    window = Open();
    page = FindPage<ConnectionPage>(window);
    EXPECT_EQ(Text(page->Edit(ConnectionPage::Port)), u"0");
    SetWindowTextW(page->Edit(ConnectionPage::Port), u"8080");
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Port", -1), 8080);
}

// With the proxy on, "ok" takes only a host and a port it can reach: otherwise the window says
// what is missing on the connection tab, stores nothing and stays open.
TEST_F(ConnectionPageTest, TheProxyNeedsAHostAndAPortBeforeItIsStored)
{
    struct Case {
        const char* what;
        bool proxy;
        const char16_t* host;
        const char16_t* port;
        const char* refusal; // null: stored
    };
    const Case cases[] = {
        { "proxy off, nothing given", false, u"", u"", nullptr },
        { "no host", true, u"", u"8080", "proxy host missing" },
        { "host of spaces", true, u"  ", u"8080", "proxy host missing" },
        { "no port", true, u"proxy.example.org", u"", "proxy port invalid" },
        { "port 0", true, u"proxy.example.org", u"0", "proxy port invalid" },
        { "port past the last", true, u"proxy.example.org", u"65536", "proxy port invalid" },
        { "port not a number", true, u"proxy.example.org", u"80a", "proxy port invalid" },
        { "host and port", true, u"proxy.example.org", u"65535", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QV_SetSettingLong("Connection/Proxy/Type", 0);
        QV_SetSettingLong("Connection/Proxy/Port", 1234);
        boxes.clear();
        SettingsWindow* window = Open();
        auto* page = FindPage<ConnectionPage>(window);
        ASSERT_NE(page, nullptr);
        page->UseProxy().SetChecked(c.proxy);
        SetWindowTextW(page->Edit(ConnectionPage::Host), c.host);
        SetWindowTextW(page->Edit(ConnectionPage::Port), c.port);
        Confirm(window);
        if (!c.refusal) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Components().settingsWindow, nullptr) << "closed";
            EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Type", -1), c.proxy ? 1 : 0);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(Phrase(c.refusal)), std::u16string::npos) << WideToUtf8(boxes[0]);
        ASSERT_EQ(Components().settingsWindow, window) << "still open";
        EXPECT_EQ(window->Heading(), Phrase("connection")) << "on the page that needs the change";
        EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Type", -1), 0) << "nothing stored";
        EXPECT_EQ(QV_GetSettingLong("Connection/Proxy/Port", -1), 1234);
        Close();
    }
}

// A language file of `count` phrases, with a display name when one is given.
std::string LanguageFileBytes(int count, const char* name)
{
    std::string bytes;
    if (name) {
        bytes += "lang-name";
        bytes.push_back('\0');
        bytes += name;
        bytes.push_back('\0');
    }
    const int phrases = count - (name ? 1 : 0);
    for (int i = 0; i < phrases; ++i) {
        bytes += "phrase " + std::to_string(i);
        bytes.push_back('\0');
        bytes += "text " + std::to_string(i);
        bytes.push_back('\0');
    }
    return bytes;
}

class RegionalPageTest : public SettingsWindowTest {
protected:
    RegionalPageTest()
    {
        CreateDirectoryW(u"\\Program Files", nullptr);
        CreateDirectoryW(u"\\Program Files\\Yarvo", nullptr);
        QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Yarvo.exe");
        // The phone's language is the largest file; the others are measured against it.
        Write(u"0409.lang", LanguageFileBytes(90, "English"));
        Write(u"0c0a.lang", LanguageFileBytes(60, nullptr));
        Write(u"040c.lang", LanguageFileBytes(50, "Fran\xC3\xA7" "ais"));
        Write(u"0419.lang", LanguageFileBytes(30, "Russian"));
        Write(u"notes.lang", LanguageFileBytes(90, "Notes"));
        ReleaseLanguageManager();
    }
    ~RegionalPageTest() override
    {
        Close();
        ReleaseLanguageManager();
    }
    static void Write(const char16_t* name, const std::string& bytes)
    {
        ASSERT_TRUE(testdevice::WriteDeviceFile((std::u16string(u"\\Program Files\\Yarvo\\") + name).c_str(), bytes));
    }
    static std::vector<std::u16string> Entries(RegionalPage* page)
    {
        std::vector<std::u16string> entries;
        HWND list = page->LanguageList().hwnd();
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[128] {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        return entries;
    }
};

TEST_F(RegionalPageTest, OffersTheLanguageFilesBesideTheProgram)
{
    SettingsWindow* window = Open();
    auto* page = ShowPage<RegionalPage>(window);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> entries = Entries(page);
    std::vector<int32_t> ids = page->Languages();
    ASSERT_EQ(entries.size(), ids.size());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], Phrase("default") + u" (English)");
    EXPECT_EQ(ids[0], 0);
    std::set<std::pair<int32_t, std::u16string>> offered;
    for (size_t i = 1; i < ids.size(); ++i)
        offered.insert({ ids[i], entries[i] });
    // The search's order is the file system's; what is offered is not.
    EXPECT_EQ(offered, (std::set<std::pair<int32_t, std::u16string>> {
                           { 0x0409, u"English" }, { 0x0c0a, u"0c0a.lang" }, { 0x040c, u"Fran\u00e7ais" } }))
        << "a name without a number and a file of a third of the phrases are left out";
    EXPECT_EQ(page->LanguageList().GetSelection(), 0) << "no language chosen yet";
    Picture("settings-regional-languages-240x320");
}

TEST_F(RegionalPageTest, ChoosingAnotherLanguageWaitsForARestart)
{
    SettingsWindow* window = Open();
    auto* page = ShowPage<RegionalPage>(window);
    ASSERT_NE(page, nullptr);
    const auto& ids = page->Languages();
    auto french = std::find(ids.begin(), ids.end(), 0x040c);
    ASSERT_NE(french, ids.end());
    SendMessageW(page->LanguageList().hwnd(), CB_SETCURSEL, static_cast<WPARAM>(french - ids.begin()), 0);
    Tap(page->MetricUnits().hwnd());
    // A second page that waits for a restart too.
    FindPage<GeneralPage>(window)->Box(4).SetChecked(true);
    Confirm(window);
    EXPECT_EQ(boxes, std::vector<std::u16string> { Phrase("changes require restart") }) << "told once";
    EXPECT_EQ(QV_GetSettingLong("Connection/EnablePrimarySpamFilter", -1), 1);
    EXPECT_EQ(QV_GetSettingLong("Region/Language", -1), 0x040c);
    EXPECT_EQ(QV_GetSettingLong("Region/UseMetricUnits", -1), 1);

    window = Open();
    page = FindPage<RegionalPage>(window);
    EXPECT_EQ(page->Languages().at(static_cast<size_t>(page->LanguageList().GetSelection())), 0x040c);
    Confirm(window);
    EXPECT_EQ(boxes.size(), 1u) << "an unchanged language asks for nothing";
}

TEST_F(RegionalPageTest, AStoredLanguageWhoseFileWentAwayIsKept)
{
    QV_SetSettingLong("Region/Language", 0x0411);
    SettingsWindow* window = Open();
    auto* page = FindPage<RegionalPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->LanguageList().GetSelection(), -1) << "no entry stands for it";
    Confirm(window);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(QV_GetSettingLong("Region/Language", -1), 0x0411);
}

// The files are looked for in the folder "ExecutablePath" names, wherever the running program is.
TEST_F(RegionalPageTest, TheLanguagesAreThoseBesideTheStoredProgramPath)
{
    CreateDirectoryW(u"\\Storage Card", nullptr);
    CreateDirectoryW(u"\\Storage Card\\Yarvo", nullptr);
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Storage Card\\Yarvo\\0411.lang", LanguageFileBytes(60, "Japanese")));
    QV_SetSettingString("ExecutablePath", "\\Storage Card\\Yarvo\\Yarvo.exe");
    ReleaseLanguageManager();
    SettingsWindow* window = Open();
    auto* page = ShowPage<RegionalPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Languages(), (std::vector<int32_t> { 0, 0x0411 }));
    EXPECT_EQ(Entries(page).back(), u"Japanese");
}

}
