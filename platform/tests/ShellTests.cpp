// Dialog set-up, tap-and-hold, the input panel (none on a keypad phone), notification icons and
// bubbles, shell execution, special folders and shortcuts.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"
#include "UserMessageLog.h"

#include <aygshell.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

using namespace user_tests;

namespace {

class Shell : public testing::Test {
protected:
    void SetUp() override { PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC"); }
    void TearDown() override
    {
        for (HWND h : tops)
            if (IsWindow(h))
                DestroyWindow(h);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    HWND top(const char* name, RECT r = { 20, 40, 220, 200 })
    {
        HWND h = windows.create(name, WS_POPUP | WS_VISIBLE, nullptr, r);
        tops.push_back(h);
        return h;
    }

    TestWindows windows;
    std::vector<HWND> tops;
};

struct InitCase {
    const char* name;
    DWORD flags;
    RECT rect;
};

class ShellInitDialog : public Shell, public testing::WithParamInterface<InitCase> { };

TEST_P(ShellInitDialog, SizesThePopup)
{
    HWND form = top("form");
    SHINITDLGINFO info { SHIDIM_FLAGS, form, GetParam().flags };
    ASSERT_TRUE(SHInitDialog(&info));
    RECT r {};
    GetWindowRect(form, &r);
    EXPECT_EQ(r.left, GetParam().rect.left);
    EXPECT_EQ(r.top, GetParam().rect.top);
    EXPECT_EQ(r.right, GetParam().rect.right);
    EXPECT_EQ(r.bottom, GetParam().rect.bottom);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellInitDialog, testing::Values(
    InitCase { "work area above the menu bar", SHIDIF_SIZEDLG | SHIDIF_SIPDOWN, { 0, 26, 240, 294 } },
    InitCase { "full screen below the navigation bar", SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN, { 0, 26, 240, 320 } },
    InitCase { "no sizing", SHIDIF_SIPDOWN, { 20, 40, 220, 200 } }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

TEST_F(Shell, DoneButtonSendsOk)
{
    HWND form = top("form");
    SHINITDLGINFO info { SHIDIM_FLAGS, form, SHIDIF_DONEBUTTON };
    SHInitDialog(&info);
    SHSetNavBarText(form, u"Settings");
    EXPECT_EQ(platform_test::NavigationBarText(), u"Settings");
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_Tap(230, 10);
    PlatformTest_RunUntilIdle();
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), IDOK);
}

// The bar's right end, where "ok" is drawn.
std::vector<COLORREF> done_area()
{
    std::vector<COLORREF> pixels;
    for (int y = 2; y < 24; ++y)
        for (int x = 206; x < 240; ++x)
            pixels.push_back(PlatformTest_ScreenPixel(x, y));
    return pixels;
}

// The bar shows "ok" only while the window that asked for it is the foreground window.
TEST_F(Shell, DoneButtonFollowsTheForegroundWindow)
{
    HWND main = top("main", { 0, 26, 240, 294 });
    SHSetNavBarText(main, u"Main");
    PlatformTest_RunUntilIdle();
    // As the main window leaves it.
    const auto bare = done_area();

    HWND form = top("form");
    SHINITDLGINFO info { SHIDIM_FLAGS, form, SHIDIF_DONEBUTTON };
    SHInitDialog(&info);
    PlatformTest_RunUntilIdle();
    ASSERT_NE(done_area(), bare) << "the form's ok";

    struct Step {
        const char* what;
        std::function<void()> act;
        bool ok_shown;
    };
    const Step steps[] = {
        { "main window brought to the front", [&] { SetForegroundWindow(main); }, false },
        { "form brought back", [&] { SetForegroundWindow(form); }, true },
        { "form destroyed", [&] { DestroyWindow(form); }, false },
    };
    for (const Step& step : steps) {
        step.act();
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(done_area() != bare, step.ok_shown) << step.what;
    }
    ASSERT_EQ(GetForegroundWindow(), main) << "the bar never becomes the foreground window";
    windows.clear();
    PlatformTest_Tap(230, 10);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_COMMAND).empty()) << "a tap where ok was reaches nobody";
}

TEST_F(Shell, AWindowSizedToTheWorkAreaFollowsTheInputPanel)
{
    static SHACTIVATEINFO activation {};
    activation.cbSize = sizeof activation;
    windows.react("form", [](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_SETTINGCHANGE)
            SHHandleWMSettingChange(h, w, l, &activation);
        return std::nullopt;
    });
    HWND form = top("form");
    SHINITDLGINFO info { SHIDIM_FLAGS, form, SHIDIF_SIZEDLG };
    SHInitDialog(&info);
    SipShowIM(SIPF_ON);
    PlatformTest_RunUntilIdle();
    SIPINFO sip {};
    sip.cbSize = sizeof sip;
    SipGetInfo(&sip);
    RECT r {};
    GetWindowRect(form, &r);
    EXPECT_EQ(r.bottom, sip.rcSipRect.top);
    EXPECT_EQ(activation.fSipUp, 1u);
    SipShowIM(SIPF_OFF);
    PlatformTest_RunUntilIdle();
    GetWindowRect(form, &r);
    EXPECT_EQ(r.bottom, 294);
}

// A keypad phone has nothing to tap: a dialog that asks for "ok" gets none in the title bar.
TEST_F(Shell, AKeypadPhonesTitleBarHasNoOkButton)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    HWND form = top("form");
    SHSetNavBarText(form, u"Main");
    PlatformTest_RunUntilIdle();
    const auto bare = done_area();
    SHINITDLGINFO info { SHIDIM_FLAGS, form, SHIDIF_DONEBUTTON };
    ASSERT_TRUE(SHInitDialog(&info));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(done_area(), bare);
    windows.clear();
    PlatformTest_Tap(230, 10);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_COMMAND).empty()) << "a tap there reaches nobody";
}

TEST_F(Shell, AMessageBoxOverAChildDisablesItsTopLevelWindow)
{
    HWND form = top("form");
    HWND child = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, form, nullptr, nullptr, nullptr);
    static HWND s_form = nullptr;
    static bool s_form_disabled = false;
    s_form = form;
    SetTimer(form, 1, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        s_form_disabled = !IsWindowEnabled(s_form);
        platform_test::AnswerMessageBox(IDOK);
    });
    EXPECT_EQ(MessageBoxW(child, u"text", u"caption", MB_OK), IDOK);
    EXPECT_TRUE(s_form_disabled);
    EXPECT_TRUE(IsWindowEnabled(form));
}

class ShellGesture : public Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        windows.react("list", [](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_LBUTTONDOWN) {
                SHRGINFO info { sizeof(SHRGINFO), h, { GET_X_LPARAM(l), GET_Y_LPARAM(l) }, SHRG_RETURNCMD };
                SHRecognizeGesture(&info);
                return 0;
            }
            return std::nullopt;
        });
        list = top("list");
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    HWND list { nullptr };
};

TEST_F(ShellGesture, HoldingTheStylusGivesAContextMenuAtTheScreenPoint)
{
    PlatformTest_StylusDown(70, 90);
    PlatformTest_RunUntilIdle();
    auto menus = windows.of(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(menus[0].wparam), list);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lparam), 70);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lparam), 90);
    PlatformTest_StylusUp(70, 90);
    PlatformTest_RunUntilIdle();
}

TEST_F(ShellGesture, ATapOrADragIsLeftAlone)
{
    PlatformTest_StylusDown(70, 90);
    PlatformTest_StylusUp(70, 90);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_CONTEXTMENU).empty());
    EXPECT_EQ(windows.of(WM_LBUTTONUP).size(), 1u);
    PlatformTest_AdvanceInputClock(1000);
    windows.clear();
    PlatformTest_StylusDown(70, 90);
    PlatformTest_StylusMove(120, 90);
    PlatformTest_StylusUp(120, 90);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_CONTEXTMENU).empty());
    EXPECT_FALSE(windows.of(WM_MOUSEMOVE).empty()) << "the drag keeps its moves";
}

struct GestureTiming {
    const char* name;
    DWORD held;  // input-clock milliseconds between the press and the release
    bool menu;
};

class ShellGestureTiming : public ShellGesture, public testing::WithParamInterface<GestureTiming> { };

// Press and release are both queued before the program looks, as when it was busy: what the
// stylus did is judged by the times the input was stamped with, not by when the press was taken.
TEST_P(ShellGestureTiming, AHoldIsJudgedByTheInputsOwnTimes)
{
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_StylusDown(70, 90);
    PlatformTest_AdvanceInputClock(GetParam().held);
    PlatformTest_StylusUp(70, 90);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(windows.of(WM_CONTEXTMENU).size(), GetParam().menu ? 1u : 0u);
    EXPECT_EQ(windows.of(WM_LBUTTONUP).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellGestureTiming, testing::Values(
    GestureTiming { "a_tap", 0, false },
    GestureTiming { "a_short_press", 250, false },
    GestureTiming { "a_hold", 500, true },
    GestureTiming { "a_long_hold", 2000, true }),
    [](const auto& info) { return std::string(info.param.name); });

// The release taken from the queue before the recogniser looks (a nested loop of the program's
// busy part), the press is still a tap.
TEST_F(ShellGesture, ATapWhoseReleaseWasTakenElsewhereIsATap)
{
    windows.react("list", [](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) {
            MSG up {};
            while (PeekMessageW(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE))
                DispatchMessageW(&up);
            SHRGINFO info { sizeof(SHRGINFO), h, { GET_X_LPARAM(l), GET_Y_LPARAM(l) }, SHRG_RETURNCMD };
            SHRecognizeGesture(&info);
            return 0;
        }
        return std::nullopt;
    });
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_Tap(70, 90);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_CONTEXTMENU).empty());
    EXPECT_EQ(windows.of(WM_LBUTTONUP).size(), 1u);
}

TEST_F(Shell, InputPanelFollowsEditsOfWindowsWithSipPref)
{
    HWND form = top("form", { 0, 26, 240, 294 });
    CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, -1, -1, 0, 0, form, reinterpret_cast<HMENU>(-1), nullptr, nullptr);
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, form, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, form, nullptr, nullptr, nullptr);
    HWND button = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE, 10, 70, 100, 20, form, nullptr, nullptr, nullptr);
    HWND plain = top("plain", { 0, 26, 240, 100 });
    HWND lone = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, plain, nullptr, nullptr, nullptr);
    SetForegroundWindow(form);
    SetFocus(edit);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(platform_test::InputPanelVisible());
    SIPINFO info {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SipGetInfo(&info));
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);
    EXPECT_EQ(info.rcSipRect.bottom, 294);
    EXPECT_FALSE(windows.of(WM_SETTINGCHANGE).empty()) << "top-level windows hear of the change";
    SetFocus(other);
    EXPECT_TRUE(platform_test::InputPanelVisible()) << "focus moving between edits keeps it up";
    SetFocus(button);
    EXPECT_FALSE(platform_test::InputPanelVisible());
    HWND readOnly = CreateWindowExW(0, u"EDIT", u"text", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 100, 100, 40, form,
                                    nullptr, nullptr, nullptr);
    SetFocus(readOnly);
    EXPECT_FALSE(platform_test::InputPanelVisible()) << "nothing to type into";
    SetFocus(edit);
    SetFocus(readOnly);
    EXPECT_FALSE(platform_test::InputPanelVisible()) << "leaving for a read-only edit lowers it";
    SetForegroundWindow(plain);
    SetFocus(lone);
    EXPECT_FALSE(platform_test::InputPanelVisible()) << "no SIPPREF, no panel";
    SipShowIM(SIPF_ON);
    EXPECT_TRUE(platform_test::InputPanelVisible());
    SipShowIM(SIPF_OFF);
    EXPECT_FALSE(platform_test::InputPanelVisible());
}

// A keypad phone has no panel: none shows or makes room, however a program asks for one.
TEST_F(Shell, AKeypadPhoneHasNoInputPanel)
{
    testdevice::ScreenScope keypad(240, 320, 96, u"SmartPhone");
    HWND form = top("form");
    CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, -1, -1, 0, 0, form, reinterpret_cast<HMENU>(-1), nullptr, nullptr);
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, form, nullptr, nullptr, nullptr);
    SHINITDLGINFO init { SHIDIM_FLAGS, form, SHIDIF_SIZEDLG };
    ASSERT_TRUE(SHInitDialog(&init));
    SetForegroundWindow(form);
    const std::pair<const char*, std::function<void()>> asks[] = {
        { "an edit takes the focus", [&] { SetFocus(edit); } },
        { "SipShowIM", [] { EXPECT_FALSE(SipShowIM(SIPF_ON)); } },
        { "SHSipPreference", [&] { SHSipPreference(form, SIP_UP); } },
    };
    for (const auto& [name, ask] : asks) {
        ask();
        PlatformTest_RunUntilIdle();
        EXPECT_FALSE(platform_test::InputPanelVisible()) << name;
        SIPINFO sip {};
        sip.cbSize = sizeof sip;
        ASSERT_TRUE(SipGetInfo(&sip));
        EXPECT_FALSE(sip.fdwFlags & SIPF_ON) << name;
        EXPECT_TRUE(IsRectEmpty(&sip.rcSipRect)) << name;
        RECT r {};
        GetWindowRect(form, &r);
        EXPECT_EQ(r.bottom, 320 - 26) << name << ": the form ends at the soft keys";
    }
}

TEST_F(Shell, NotifyIconsPostTheirCallbackWhenTapped)
{
    HWND tray = top("tray");
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = tray;
    data.uID = 0x8000;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP;
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "added once";
    ASSERT_EQ(platform_test::NotifyIcons().size(), 1u);
    PlatformTest_RunUntilIdle();
    windows.clear();
    ASSERT_TRUE(platform_test::TapNotifyIcon(tray, 0x8000));
    PlatformTest_RunUntilIdle();
    auto calls = windows.of(WM_APP);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].wparam, 0x8000u);
    EXPECT_EQ(calls[0].lparam, WM_LBUTTONDOWN);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(platform_test::NotifyIcons().empty());
}

TEST_F(Shell, BubblesShowTheirHtmlAndButtonsNotifyTheSink)
{
    HWND sink = top("sink");
    const CLSID clsid { 0xF41153EC, 0x18E4, 0x4D68, { 0xB1, 0xF3, 0xE1, 0x22, 0xF4, 0x76, 0xD0, 0xEC } };
    std::u16string html = u"2 new messages<br /><br /><table width='100%'><tr><td width='50%'><input type='button' "
                          u"name='cmd:10' value='open'></td><td width='50%'><input type='button' name='cmd:11' "
                          u"value='dismiss'></td></tr></table>";
    SHNOTIFICATIONDATA data {};
    data.cbStruct = sizeof data;
    data.dwID = 1;
    data.npPriority = SHNP_INFORM;
    data.grfFlags = SHNF_STRAIGHTTOTRAY | SHNF_SILENT;
    data.clsid = clsid;
    data.hwndSink = sink;
    data.pszHTML = html.c_str();
    data.pszTitle = u"Yarvo";
    EXPECT_EQ(SHNotificationAdd(&data), S_OK);
    auto bubbles = platform_test::Bubbles();
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_FALSE(bubbles[0].shown) << "straight to the tray";
    std::u16string updated = u"3 new messages" + html.substr(14);
    data.pszHTML = updated.c_str();
    EXPECT_EQ(SHNotificationUpdate(SHNUM_HTML, &data), S_OK);
    EXPECT_EQ(platform_test::Bubbles()[0].html, updated);
    PlatformTest_RunUntilIdle();
    windows.clear();
    ASSERT_TRUE(platform_test::PressBubbleButton(clsid, 1, u"cmd:10"));
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(platform_test::Bubbles()[0].shown);
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), 10);
    EXPECT_EQ(SHNotificationRemove(&clsid, 1), S_OK);
    EXPECT_TRUE(platform_test::Bubbles().empty());
    EXPECT_NE(SHNotificationRemove(&clsid, 1), S_OK);
}

TEST_F(Shell, ShellExecuteIsRecorded)
{
    platform_test::ClearShellExecutions();
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = u"open";
    info.lpFile = u"http://example.org/mob/faq/";
    info.nShow = SW_SHOW;
    EXPECT_TRUE(ShellExecuteEx(&info));
    info.lpFile = nullptr;
    EXPECT_FALSE(ShellExecuteEx(&info));
    auto calls = platform_test::ShellExecutions();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"http://example.org/mob/faq/");
    EXPECT_EQ(calls[0].show, SW_SHOW);
}

class ShellFiles : public testdevice::DeviceTest { };

TEST_F(ShellFiles, SpecialFoldersAndShortcuts)
{
    WCHAR path[MAX_PATH] = { };
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_STARTUP, TRUE));
    EXPECT_EQ(std::u16string(path), u"\\Windows\\StartUp");
    DWORD attributes = GetFileAttributesW(path);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, FALSE));

    std::u16string link = u"\\Windows\\StartUp\\Yarvo.lnk";
    std::u16string target = u"\"\\Program Files\\Yarvo\\Yarvo.exe\" /hidden";
    ASSERT_TRUE(SHCreateShortcut(link.data(), target.data()));
    std::ifstream file(platform::HostPathFromDevicePath(link.c_str()), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), "40#\"\\Program Files\\Yarvo\\Yarvo.exe\" /hidden");
}

// A program asks for these without making them, as it finds them on every device.
TEST_F(ShellFiles, TheDocumentFoldersComeWithTheDevice)
{
    const std::pair<int, std::u16string> folders[] = {
        { CSIDL_PERSONAL, u"\\My Documents" },
        { CSIDL_MYPICTURES, u"\\My Documents\\My Pictures" },
    };
    for (const auto& [folder, expected] : folders) {
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, folder, FALSE));
        EXPECT_EQ(std::u16string(path), expected);
        const DWORD attributes = GetFileAttributesW(path);
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << folder;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << folder;
    }
}

}

namespace {

TEST(ShellLibrary, FunctionsAreFoundByNameInTheSystemLibrary)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    for (const char* name : { "SHSetNavBarText", "SHInitDialog", "SHCreateMenuBar", "SHRecognizeGesture", "SHNotificationAdd",
                              "SHNotificationRemove", "SHSendBackToFocusWindow", "SipShowIM" })
        EXPECT_NE(GetProcAddress(shell, name), nullptr) << name;
    EXPECT_EQ(GetProcAddress(shell, "SHCameraCapture"), nullptr) << "no camera: callers take the E_NOTIMPL path";
    auto set_text = reinterpret_cast<BOOL (*)(HWND, LPCWSTR)>(GetProcAddress(shell, "SHSetNavBarText"));
    ASSERT_NE(set_text, nullptr);
    set_text(nullptr, u"by name");
    EXPECT_EQ(platform_test::NavigationBarText(), u"by name");
    platform_test::ResetShell();
    FreeLibrary(shell);
}

}
