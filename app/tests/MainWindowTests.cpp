// The main window in the test's own process: how it ends, how it comes to the front, and what it
// does when the phone powers off.
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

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

    // Runs the queue; true when the loop was told to end (the quit message came).
    bool Ended() { return PlatformTest_RunUntilIdle() == -1; }

    MainWindow* window { nullptr };
};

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

}
