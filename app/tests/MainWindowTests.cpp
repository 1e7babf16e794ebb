// The main window in the test's own process: how it ends, how it comes to the front, and what it
// does when the phone powers off.
#include "accounts/ServiceSettingsWindow.h"
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include "DemoProgramTest.h"

#include "../../toolkit/tests/MenuDriver.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <string>

namespace {

class MainWindowTest : public testdevice::DeviceTest {
protected:
    MainWindowTest()
    {
        // An account is stored: no sign-up wizard comes up over the window.
        QV_SetSettingString("connection.user", "demo");
        window = GetMainWindow();
    }
    ~MainWindowTest() override
    {
        testdevice::SaveScreenshotOnFailure("main-window-");
        m_bridges.clear();
        if (m_network)
            QV_DeleteServiceType(m_network);
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }

    void SignIn()
    {
        ServiceHandle primary = QV_GetPrimaryService();
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskState;
        data.state = 1;
        QV_SetServiceData(primary, &data);
        QV_ReleaseService(primary);
    }

    // Sets the user's own account's name, as the sign-in leaves it.
    static void NameOwnAccount(const char* user)
    {
        OwnedService primary(QV_GetPrimaryService());
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskUserName;
        data.userName = user;
        QV_SetServiceData(primary.Get(), &data);
    }
    // A bridged service on the network "testnet", kept until the test ends.
    ServiceHandle AddBridge(const char* user, const char* nickname = nullptr)
    {
        if (!m_network) {
            ServiceTypeData type {};
            type.size = sizeof type;
            type.mask = kServiceTypeMaskCode;
            type.code = "testnet";
            m_network = QV_CreateServiceType(&type);
        }
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskType | kServiceMaskUserName | kServiceMaskNickname;
        data.type = m_network;
        data.userName = user;
        data.nickname = nickname;
        return m_bridges.emplace_back(QV_CreateService(&data)).Get();
    }

    // Runs the queue; true when the loop was told to end (the quit message came).
    bool Ended() { return PlatformTest_RunUntilIdle() == -1; }

    MainWindow* window { nullptr };

private:
    ServiceTypeHandle m_network { nullptr };
    std::vector<OwnedService> m_bridges;
};

WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

// Opens "menu" as the right soft key does and runs `inside` in its modal loop; `inside` ends the
// loop with a choice or a dismissal.
void InMainMenu(HWND window, std::function<void()> inside)
{
    MenuDriver driver;
    driver.Post(std::move(inside));
    ASSERT_TRUE(platform_test::PressSoftKey(window, 1));
    PlatformTest_RunUntilIdle();
}

// The items of the main menu as it opens.
std::vector<std::u16string> MainMenuItems(HWND window)
{
    std::vector<std::u16string> items;
    InMainMenu(window, [&] {
        items = platform_test::PopupMenuItems();
        platform_test::DismissPopupMenu();
    });
    return items;
}

TEST_F(MainWindowTest, PublishesItselfAndCarriesTheMainMenu)
{
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetMainWindow(), window);
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainWindow), window->hwnd());
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainLayout), &window->layout());
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    EXPECT_EQ(platform_test::SoftKeyText(window->hwnd(), 0), Utf8ToWide(QV_GetPhrase("chats")));
    EXPECT_EQ(platform_test::SoftKeyText(window->hwnd(), 1), Utf8ToWide(QV_GetPhrase("menu")));
    // The window ends where the menu bar begins.
    RECT own {}, bar {};
    GetWindowRect(window->hwnd(), &own);
    GetWindowRect(window->menuBar(), &bar);
    EXPECT_EQ(own.bottom, bar.top);
    EXPECT_NE(SendMessageW(window->hwnd(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(MainWindowTest, DeletingItEmptiesItsSlotAndTheNextRequestMakesANewOne)
{
    DeleteComponent(Components().mainWindow);
    EXPECT_EQ(Components().mainWindow, nullptr);
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainWindow), nullptr);
    window = GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainWindow), window->hwnd());
}

struct ExitCase {
    const char* title;
    bool signedIn;
    std::optional<int> confirmSetting;
    std::optional<int> answer; // the question's answer; none when no question may come
    bool ends;
};

class MainWindowExit : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {
};

std::optional<int> g_answer;
std::u16string g_question;

TEST_P(MainWindowExit, AsksOnlyWhileSignedInAndEndsOnYes)
{
    const ExitCase& c = GetParam();
    if (c.signedIn)
        SignIn();
    if (c.confirmSetting)
        QV_SetSettingLong("Core/ConfirmExit", *c.confirmSetting);
    g_answer = c.answer;
    g_question.clear();
    SetTimer(window->hwnd(), 7, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        g_question = platform_test::MessageBoxText();
        if (g_answer)
            platform_test::AnswerMessageBox(*g_answer);
    });
    SendMessageW(window->hwnd(), WM_COMMAND, MainWindow::kCommandExit, 0);
    EXPECT_EQ(g_question.empty(), !c.answer.has_value());
    if (c.answer) {
        EXPECT_EQ(g_question, Utf8ToWide(QV_GetPhrase("confirm exit (prompt)")));
    }
    EXPECT_EQ(Ended(), c.ends);
    EXPECT_EQ(IsWindow(window->hwnd()) != 0, !c.ends);
}

INSTANTIATE_TEST_SUITE_P(Cases, MainWindowExit,
                         ::testing::Values(ExitCase { "NotSignedIn", false, std::nullopt, std::nullopt, true },
                                           ExitCase { "SignedInYes", true, std::nullopt, IDYES, true },
                                           ExitCase { "SignedInNo", true, std::nullopt, IDNO, false },
                                           ExitCase { "SignedInConfirmOff", true, 0, std::nullopt, true },
                                           ExitCase { "SignedInConfirmOn", true, 1, IDNO, false }),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(MainWindowTest, AModuleAskingTheProgramToEndEndsItWithoutTheQuestion)
{
    SignIn();
    EXPECT_NE(QV_Exit(), 0);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(IsWindow(window->hwnd()));
    EXPECT_EQ(platform_test::MessageBoxWindow(), nullptr);
}

int g_activations = 0;

TEST_F(MainWindowTest, TheActivationMessageBringsAHiddenWindowToTheFront)
{
    g_activations = 0;
    Subscription* s = QV_EventSubscribe([](void*, void*) -> intptr_t { return ++g_activations, 0; },
                                        kEventSystemActivated, nullptr, 0);
    HWND other = CreateWindowExW(0, u"STATIC", u"other", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    window->Hide();
    PlatformTest_RunUntilIdle();
    ASSERT_FALSE(IsWindowVisible(window->hwnd()));
    g_activations = 0;

    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"YARVO_ACTIVATE"), 0, 0);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    EXPECT_TRUE(IsWindowVisible(window->menuBar()));
    EXPECT_EQ(GetForegroundWindow(), window->hwnd());
    EXPECT_GE(g_activations, 1);
    QV_EventUnsubscribe(s);
    DestroyWindow(other);
}

int g_lowMemoryAlerts = 0;

TEST_F(MainWindowTest, ThePhoneRunningLowOnMemoryRaisesTheAlertOnce)
{
    g_lowMemoryAlerts = 0;
    Subscription* s = QV_EventSubscribe([](void*, void*) -> intptr_t { return ++g_lowMemoryAlerts, 0; },
                                        kEventLowMemory, nullptr, 0);
    platform::simulator::Set("memory", "low");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(g_lowMemoryAlerts, 1);
    QV_EventUnsubscribe(s);
}

class RecordingPlugin : public Plugin {
public:
    void Start() override { started = 1, ++starts; }
    void Stop() override { started = 0, ++stops; }
    const char* Name() override { return "recording"; }
    int starts { 0 };
    int stops { 0 };
};

TEST_F(MainWindowTest, EndingTheSessionStopsThePluginsAtOnce)
{
    static RecordingPlugin plugin; // the plug-in list never lets go of its plug-ins
    plugin.starts = plugin.stops = 0;
    QV_PluginAdd(&plugin);
    QV_PluginStartAll();
    SendMessageW(window->hwnd(), WM_ENDSESSION, 0, 0);
    EXPECT_EQ(plugin.stops, 0);
    SendMessageW(window->hwnd(), WM_ENDSESSION, 1, 0);
    EXPECT_EQ(plugin.stops, 1);
    EXPECT_EQ(plugin.started, 0);
}


TEST_F(MainWindowTest, HelpCommandsOpenTheirPagesOfTheWebSite)
{
    const std::pair<WORD, std::u16string> cases[] = {
        { MainWindow::kCommandGroupsGallery, u"/mob/groups/" },
        { MainWindow::kCommandFaq, u"/mob/faq/" },
        { MainWindow::kCommandSupport, u"/mob/forum/" },
    };
    for (const auto& [command, path] : cases) {
        size_t before = platform_test::ShellExecutions().size();
        SendMessageW(window->hwnd(), WM_COMMAND, command, 0);
        std::vector<platform_test::ShellExecution> runs = platform_test::ShellExecutions();
        ASSERT_EQ(runs.size(), before + 1) << command;
        EXPECT_EQ(runs.back().verb, u"open");
        const std::u16string& url = runs.back().file;
        EXPECT_EQ(url.rfind(u"http://", 0), 0u) << WideToUtf8(url);
        EXPECT_EQ(url.substr(url.size() - path.size()), path) << WideToUtf8(url);
    }
}

std::vector<GroupHandle> g_chats;

TEST_F(MainWindowTest, AGroupNameLinkOpensTheChatOfTheGroupWithExactlyThatName)
{
    g_chats.clear();
    QV_RegisterFunction("Messaging/Chat/Group", [](void*, void* group) -> intptr_t {
        g_chats.push_back(static_cast<GroupHandle>(group));
        return 0;
    }, nullptr);
    for (int64_t id : { 3, 7 }) {
        GroupHandle group = QV_GetGroup(id, 1);
        GroupData data {};
        data.size = sizeof data;
        data.mask = kGroupMaskName;
        data.name = id == 3 ? "Chess club" : "Test room";
        QV_SetGroupData(group, &data);
        QV_ReleaseGroup(group);
    }
    QV_CallFunction("Windows/Group/Join", const_cast<char16_t*>(u"Test room"));
    ASSERT_EQ(g_chats.size(), 1u);
    EXPECT_EQ(QV_GetGroupID(g_chats[0]), 7);
    // A name that differs in case is another group: no chat opens.
    QV_CallFunction("Windows/Group/Join", const_cast<char16_t*>(u"test room"));
    QV_CallFunction("Windows/Group/Join", const_cast<char16_t*>(u"Nobody's group"));
    EXPECT_EQ(g_chats.size(), 1u);
    QV_UnregisterFunction("Messaging/Chat/Group");
}

// Each service's submenu stands at the top of the main menu in service order, labelled with its
// network (the program for the user's own account) and its account cut to fit; every opening
// makes them anew.
TEST_F(MainWindowTest, TheMenuOpensWithASubmenuPerServiceLabelledByItsAccount)
{
    NameOwnAccount("demo");
    struct Case {
        const char* user;
        const char* nickname;
        std::u16string label;
    };
    const Case cases[] = {
        { "jonathan@example.com", nullptr, u"testnet (jonathan)" },
        { "abcdefghijklmnopqrst", nullptr, u"testnet (abcdefghijklm...)" },
        { "exactly16chars@x", nullptr, u"testnet (exactly16chars@x)" },
        { "averyverylongusername@x.com", nullptr, u"testnet (averyverylong...)" },
        { "", "Nick", u"testnet (Nick)" },
        { "", "", u"testnet" },
    };
    std::vector<std::u16string> expected { Phrase("application name") + u" (demo)" };
    std::vector<ServiceHandle> bridges;
    for (const Case& c : cases) {
        bridges.push_back(AddBridge(c.user, c.nickname));
        expected.push_back(c.label);
    }
    const std::vector<std::u16string> first = MainMenuItems(window->hwnd());
    ASSERT_GT(first.size(), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(first.begin(), first.begin() + expected.size()), expected);
    EXPECT_EQ(first[expected.size()], Phrase("add service (menu)")) << "the menu's own items follow";
    EXPECT_EQ(MainMenuItems(window->hwnd()), first) << "opened again: made anew, nothing twice";

    // A service that went is gone from the next opening.
    ServiceData dropped {};
    dropped.size = sizeof dropped;
    dropped.mask = kServiceMaskState;
    dropped.state = kServiceStateDropped;
    QV_SetServiceData(bridges[1], &dropped);
    expected.erase(expected.begin() + 2);
    const std::vector<std::u16string> after = MainMenuItems(window->hwnd());
    ASSERT_EQ(after.size(), first.size() - 1);
    EXPECT_EQ(std::vector<std::u16string>(after.begin(), after.begin() + expected.size()), expected);
}

// When the process has no menu left to make, a service whose submenu cannot be made gets no entry
// and the others keep theirs; the next opening has them all again.
TEST_F(MainWindowTest, AServiceWhoseSubmenuCannotBeMadeGetsNoEntry)
{
    NameOwnAccount("demo");
    AddBridge("jo@testnet");
    std::vector<HMENU> hoard;
    for (HMENU menu = CreatePopupMenu(); menu; menu = CreatePopupMenu())
        hoard.push_back(menu);
    ASSERT_FALSE(hoard.empty());
    // Room for one submenu: the first service's.
    DestroyMenu(hoard.back());
    hoard.pop_back();
    const std::vector<std::u16string> shortOfMenus = MainMenuItems(window->hwnd());
    for (HMENU menu : hoard)
        DestroyMenu(menu);
    ASSERT_GE(shortOfMenus.size(), 2u);
    EXPECT_EQ(shortOfMenus[0], Phrase("application name") + u" (demo)");
    EXPECT_EQ(shortOfMenus[1], Phrase("add service (menu)"));

    const std::vector<std::u16string> items = MainMenuItems(window->hwnd());
    ASSERT_EQ(items.size(), shortOfMenus.size() + 1);
    EXPECT_EQ(items[1], u"testnet (jo@testnet)");
    EXPECT_EQ(items[2], Phrase("add service (menu)"));
}

class MainMenuSignedIn : public DemoProgramTest {
protected:
    MainMenuSignedIn() : DemoProgramTest("main-menu-") { }

    // The entries of one account's submenu, and the command at `choose` (by its text) carried out.
    std::vector<std::u16string> ChooseInSubmenu(int account, const WideString& choose)
    {
        std::vector<std::u16string> entries;
        InMainMenu(Components().mainWindow->hwnd(), [&] {
            platform_test::ChoosePopupMenuItem(account);
            entries = platform_test::PopupMenuItems();
            const auto at = std::find(entries.begin(), entries.end(), choose);
            if (at == entries.end())
                platform_test::DismissPopupMenu();
            else
                platform_test::ChoosePopupMenuItem(static_cast<int>(at - entries.begin()));
        });
        return entries;
    }

    static ServiceData Record(ServiceHandle service)
    {
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(service, &record);
        return record;
    }
};

// Signed in, the test network's bridge is the second service: two submenus, each acting on its
// own service.
TEST_F(MainMenuSignedIn, EachAccountSubmenuActsOnItsOwnService)
{
    GetMainWindow();
    SignInAsDemo();
    const OwnedService primary(QV_GetPrimaryService());
    OwnedService bridge;
    ASSERT_TRUE(PumpUntil([&] {
        ServiceHandle services[4] {};
        uint32_t count = 4;
        QV_GetServices(services, &count);
        for (uint32_t i = 0; i < count; ++i) {
            if (services[i] != primary.Get() && !bridge && Record(services[i]).state != 0)
                bridge.Reset(QV_DuplicateServiceHandle(services[i]));
            QV_ReleaseService(services[i]);
        }
        return bridge.Get() != nullptr;
    })) << "the test network's account is in effect";
    const HWND main = Components().mainWindow->hwnd();
    const std::vector<std::u16string> items = MainMenuItems(main);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[0], Phrase("application name") + u" (demo)");
    EXPECT_EQ(items[1], u"testnet (demo@testnet)");
    EXPECT_EQ(items[2], Phrase("add service (menu)"));
    EXPECT_EQ(MainMenuItems(main), items);

    // The bridge's "edit service" opens the bridge's settings.
    const std::vector<std::u16string> bridgeEntries = ChooseInSubmenu(1, Phrase("edit service"));
    EXPECT_NE(std::find(bridgeEntries.begin(), bridgeEntries.end(), Phrase("remove service")), bridgeEntries.end());
    ASSERT_NE(Components().serviceSettingsWindow, nullptr);
    EXPECT_EQ(Components().serviceSettingsWindow->Service(), bridge.Get());
    DestroyWindow(Components().serviceSettingsWindow->hwnd());
    PlatformTest_RunUntilIdle();

    // "offline" from the user's own submenu signs the user's own account out.
    ChooseInSubmenu(0, Phrase("offline"));
    ASSERT_TRUE(PumpUntil([] { return QV_GetVariantLong(kVariantConnectionState) == 0; }));
    EXPECT_EQ(Record(primary.Get()).autoConnect, 0);

    // Signed out, the own submenu offers "sign in as", which opens the own account's sign-in.
    const std::vector<std::u16string> ownEntries = ChooseInSubmenu(0, Phrase("sign in as"));
    ASSERT_FALSE(ownEntries.empty());
    EXPECT_EQ(ownEntries.back(), Phrase("sign in as"));
    ASSERT_NE(Components().serviceSettingsWindow, nullptr);
    EXPECT_EQ(Components().serviceSettingsWindow->Service(), primary.Get());
    DestroyWindow(Components().serviceSettingsWindow->hwnd());
    PlatformTest_RunUntilIdle();
}

}
