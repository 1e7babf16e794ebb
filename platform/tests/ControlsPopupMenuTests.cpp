// TrackPopupMenuEx: the modal popup chosen by keys and by stylus, and dismissed.
#include "UserMessageLog.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <functional>

using namespace user_tests;

namespace {

// Runs `action` once, from inside whatever modal loop is running, shortly after it starts.
std::function<void()> g_inside;

void CALLBACK RunInside(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    KillTimer(hwnd, id);
    auto action = std::move(g_inside);
    g_inside = nullptr;
    if (action)
        action();
}

class ControlsPopupMenu : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        owner = windows.create("owner", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, 40040, u"properties");
        AppendMenuW(menu, MF_STRING, 5, u"view request");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 1, u"accept");
        AppendMenuW(menu, MF_STRING, 2, u"decline");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"contact");
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    void TearDown() override
    {
        DestroyMenu(menu);
        if (IsWindow(owner))
            DestroyWindow(owner);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    void inside(std::function<void()> action)
    {
        g_inside = std::move(action);
        SetTimer(owner, 77, 1, RunInside);
    }
    UINT track(UINT flags = TPM_RETURNCMD | TPM_NONOTIFY)
    {
        return static_cast<UINT>(TrackPopupMenuEx(menu, flags, 20, 40, owner, nullptr));
    }
    POINT centre(int level, int position)
    {
        RECT r {};
        EXPECT_TRUE(platform_test::PopupMenuItemRect(level, position, r));
        return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }

    TestWindows windows;
    HWND owner { nullptr };
    HMENU menu { nullptr };
    HMENU sub { nullptr };
};

struct KeyCase {
    const char* name;
    std::vector<UINT> keys;
    UINT chosen;
};

class ControlsPopupMenuKeys : public ControlsPopupMenu, public testing::WithParamInterface<KeyCase> { };

TEST_P(ControlsPopupMenuKeys, ChooseOrDismiss)
{
    for (UINT key : GetParam().keys)
        PlatformTest_KeyPress(key);
    EXPECT_EQ(track(), GetParam().chosen);
    EXPECT_EQ(platform_test::PopupMenuLevels(), 0);
    EXPECT_TRUE(windows.of(WM_COMMAND).empty()) << "TPM_RETURNCMD sends no WM_COMMAND";
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsPopupMenuKeys, testing::Values(
    KeyCase { "first", { VK_DOWN, VK_RETURN }, 5 },
    KeyCase { "separator and grayed item are skipped", { VK_DOWN, VK_DOWN, VK_RETURN }, 2 },
    KeyCase { "wraps upwards", { VK_UP, VK_UP, VK_RETURN }, 2 },
    KeyCase { "submenu by Right", { VK_UP, VK_RIGHT, VK_RETURN }, 40040 },
    KeyCase { "Left closes the submenu only", { VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN }, 2 },
    KeyCase { "escape dismisses", { VK_DOWN, VK_ESCAPE }, 0 }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

TEST_F(ControlsPopupMenu, OwnerHearsInitMenuPopupFirst)
{
    PlatformTest_KeyPress(VK_ESCAPE);
    track();
    auto init = windows.of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(init[0].wparam), menu);
}

// What the owner hears of a menu's modal loop, in order: the loop starts, the menu and each
// level are initialised, the loop ends, and only then does a choice arrive as WM_COMMAND.
TEST_F(ControlsPopupMenu, OwnerHearsTheMenuLoopAsItRuns)
{
    struct Heard {
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        bool operator==(const Heard&) const = default;
    };
    const auto as_w = [](HMENU m) { return reinterpret_cast<WPARAM>(m); };
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        UINT flags;
        std::vector<Heard> heard;
    };
    const std::vector<Case> cases {
        { "dismissed", { VK_ESCAPE }, TPM_RETURNCMD | TPM_NONOTIFY,
          { { WM_ENTERMENULOOP, TRUE, 0 }, { WM_INITMENU, as_w(menu), 0 }, { WM_INITMENUPOPUP, as_w(menu), 0 },
            { WM_EXITMENULOOP, TRUE, 0 } } },
        { "chosen", { VK_DOWN, VK_RETURN }, 0,
          { { WM_ENTERMENULOOP, TRUE, 0 }, { WM_INITMENU, as_w(menu), 0 }, { WM_INITMENUPOPUP, as_w(menu), 0 },
            { WM_EXITMENULOOP, TRUE, 0 }, { WM_COMMAND, 5, 0 } } },
        { "chosen in a submenu", { VK_UP, VK_RIGHT, VK_RETURN }, TPM_RETURNCMD,
          { { WM_ENTERMENULOOP, TRUE, 0 }, { WM_INITMENU, as_w(menu), 0 }, { WM_INITMENUPOPUP, as_w(menu), 0 },
            { WM_INITMENUPOPUP, as_w(sub), 4 }, { WM_EXITMENULOOP, TRUE, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.clear();
        for (UINT key : c.keys)
            PlatformTest_KeyPress(key);
        track(c.flags);
        PlatformTest_RunUntilIdle();
        std::vector<Heard> heard;
        for (const Recorded& r : windows.log())
            if (r.hwnd == owner
                && (r.message == WM_ENTERMENULOOP || r.message == WM_INITMENU || r.message == WM_INITMENUPOPUP
                    || r.message == WM_EXITMENULOOP || r.message == WM_COMMAND))
                heard.push_back({ r.message, r.wparam, r.lparam });
        EXPECT_EQ(heard.size(), c.heard.size());
        EXPECT_TRUE(heard == c.heard);
    }
}

// While the menu waits for the user, its owner hears WM_ENTERIDLE naming the menu's window.
TEST_F(ControlsPopupMenu, OwnerHearsEnterIdleWhileTheMenuWaits)
{
    WPARAM kind = 99;
    bool names_the_menu = false;
    windows.react("owner", [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_ENTERIDLE || kind != 99)
            return std::nullopt;
        kind = w;
        RECT item {};
        RECT window {};
        names_the_menu = platform_test::PopupMenuItemRect(0, 0, item)
            && GetWindowRect(reinterpret_cast<HWND>(l), &window) && item.left >= window.left
            && item.right <= window.right && item.top >= window.top && item.bottom <= window.bottom;
        platform_test::DismissPopupMenu();
        return 0;
    });
    // Should the owner never hear it, the menu still closes and the test fails rather than waits.
    SetTimer(owner, 79, 5000, [](HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        platform_test::DismissPopupMenu();
    });
    EXPECT_EQ(track(), 0u);
    KillTimer(owner, 79);
    EXPECT_EQ(kind, WPARAM(MSGF_MENU));
    EXPECT_TRUE(names_the_menu);
    EXPECT_EQ(platform_test::PopupMenuLevels(), 0);
}

// A menu's notifications and choice go to its owner: without a live owner no menu opens.
TEST_F(ControlsPopupMenu, WithoutAnOwnerNoMenuOpens)
{
    HWND gone = windows.create("gone", WS_POPUP, nullptr);
    DestroyWindow(gone);
    struct Case {
        const char* name;
        std::function<BOOL()> call;
    };
    const Case cases[] = {
        { "TrackPopupMenuEx, no owner", [&] { return TrackPopupMenuEx(menu, TPM_RETURNCMD, 20, 40, nullptr, nullptr); } },
        { "TrackPopupMenu, no owner", [&] { return TrackPopupMenu(menu, 0, 20, 40, 0, nullptr, nullptr); } },
        { "TrackPopupMenuEx, destroyed owner", [&] { return TrackPopupMenuEx(menu, 0, 20, 40, gone, nullptr); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A menu that did open would take this and close.
        PlatformTest_KeyPress(VK_ESCAPE);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
        PlatformTest_RunUntilIdle();
    }
}

TEST_F(ControlsPopupMenu, StylusChoosesAnItemAndOpensSubmenus)
{
    inside([&] {
        POINT p = centre(0, 4);
        PlatformTest_Tap(p.x, p.y);
        g_inside = [&] {
            ASSERT_EQ(platform_test::PopupMenuLevels(), 2);
            POINT q = centre(1, 0);
            PlatformTest_Tap(q.x, q.y);
        };
        SetTimer(owner, 78, 1, RunInside);
    });
    EXPECT_EQ(track(), 40040u);
}

TEST_F(ControlsPopupMenu, TellsItsItemsTextsAndStates)
{
    CheckMenuItem(menu, 2, MF_BYCOMMAND | MF_CHECKED);
    std::vector<std::u16string> texts;
    std::vector<UINT> states;
    inside([&] {
        texts = platform_test::PopupMenuItems();
        states = platform_test::PopupMenuItemStates();
        platform_test::DismissPopupMenu();
    });
    EXPECT_EQ(track(), 0u);
    EXPECT_EQ(texts, (std::vector<std::u16string> { u"view request", u"", u"accept", u"decline", u"contact" }));
    ASSERT_EQ(states.size(), 5u);
    EXPECT_EQ(states[0] & (MFS_CHECKED | MFS_GRAYED), 0u);
    EXPECT_NE(states[2] & MFS_GRAYED, 0u);
    EXPECT_EQ(states[3] & (MFS_CHECKED | MFS_GRAYED), static_cast<UINT>(MFS_CHECKED));
    EXPECT_TRUE(platform_test::PopupMenuItemStates().empty()) << "no menu open";
}

TEST_F(ControlsPopupMenu, TapOnAGrayedItemChoosesNothingAndATapOutsideDismisses)
{
    inside([&] {
        POINT p = centre(0, 2);
        PlatformTest_Tap(p.x, p.y);
        g_inside = [] { PlatformTest_Tap(230, 310); };
        SetTimer(owner, 78, 1, RunInside);
    });
    EXPECT_EQ(track(), 0u);
}

TEST_F(ControlsPopupMenu, WithoutReturnCmdTheChoiceArrivesAsWmCommand)
{
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_KeyPress(VK_RETURN);
    EXPECT_TRUE(track(0));
    PlatformTest_RunUntilIdle();
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), 5);
}

// A list that opens a window from its tap-and-hold menu, or from a timer while it holds the
// stylus, asks for the capture as its press ends: the window in front takes the next tap, and
// the list behind it neither gets the tap nor comes forward.
TEST_F(ControlsPopupMenu, TheWindowInFrontTakesTheTapAfterAMenuOrCaptureBehindIt)
{
    struct Case {
        const char* scenario;
        bool from_menu; // else a timer opens the window while the list holds the capture
        std::vector<Row> expected;
    };
    const std::vector<Case> cases {
        { "the menu's choice opens a window, then the list asks for the capture",
          true,
          {
              { "list", WM_LBUTTONDOWN, ANY, MAKELPARAM(100, 100) },
              { "front", WM_LBUTTONDOWN, ANY, MAKELPARAM(120, 100) },
              { "front", WM_LBUTTONUP, ANY, MAKELPARAM(120, 100) },
          } },
        { "a window opens while the list holds the capture",
          false,
          {
              { "list", WM_LBUTTONDOWN, ANY, MAKELPARAM(100, 100) },
              { "list", WM_CAPTURECHANGED, 0, 0 },
              { "front", WM_LBUTTONUP, ANY, MAKELPARAM(100, 80) },
              { "front", WM_LBUTTONDOWN, ANY, MAKELPARAM(120, 100) },
              { "front", WM_LBUTTONUP, ANY, MAKELPARAM(120, 100) },
          } },
    };
    windows.ignore({ WM_PAINT, WM_ERASEBKGND, WM_SETCURSOR, WM_MOUSEMOVE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                     WM_WINDOWPOSCHANGED, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_INITMENUPOPUP, WM_MOUSEACTIVATE,
                     WM_DESTROY, WM_TIMER, WM_NCHITTEST, WM_ENTERIDLE, WM_MENUSELECT, WM_ENTERMENULOOP, WM_INITMENU,
                     WM_EXITMENULOOP });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        HWND list = windows.create("list", WS_CHILD | WS_VISIBLE, owner, { 0, 0, 240, 300 });
        SetActiveWindow(owner);
        PlatformTest_RunUntilIdle();
        HWND front = nullptr;
        auto open_front = [&] {
            front = windows.create("front", WS_POPUP | WS_VISIBLE, nullptr, { 0, 20, 240, 300 });
            ShowWindow(front, SW_SHOW);
        };
        windows.react("list", [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_LBUTTONDOWN || front)
                return std::nullopt;
            if (c.from_menu) {
                // The stylus still rests where it was held: it lifts inside the menu, then
                // taps its first item.
                inside([&] {
                    PlatformTest_StylusUp(100, 100);
                    POINT p = centre(0, 0);
                    PlatformTest_Tap(p.x, p.y);
                });
                if (track() == 5)
                    open_front();
                SetCapture(hwnd);
            } else {
                SetCapture(hwnd);
                inside([&] { open_front(); });
            }
            return 0;
        });
        windows.clear();
        PlatformTest_StylusDown(100, 100);
        PlatformTest_RunUntilIdle();
        if (!c.from_menu) {
            MSG msg {};
            while (!front && GetMessageW(&msg, nullptr, 0, 0))
                DispatchMessageW(&msg);
            PlatformTest_StylusUp(100, 100); // lifted over the new window
            PlatformTest_RunUntilIdle();
        }
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(GetActiveWindow(), front);
        EXPECT_EQ(SetCapture(list), nullptr);
        EXPECT_EQ(GetCapture(), nullptr) << "a window behind the active one takes no capture";
        PlatformTest_Tap(120, 120);
        PlatformTest_RunUntilIdle();
        windows.expect(c.expected, c.scenario);
        EXPECT_EQ(GetActiveWindow(), front);
        windows.react("list", [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return std::nullopt; });
        DestroyWindow(front);
        DestroyWindow(list);
        PlatformTest_RunUntilIdle();
    }
}

// A submenu opened by keys shows its first item lit, the one the action key would pick, as the
// top level does.
TEST_F(ControlsPopupMenu, ASubmenuOpenedByKeysLightsItsFirstItem)
{
    const UINT openers[] = { VK_RIGHT, VK_RETURN };
    for (UINT opener : openers) {
        SCOPED_TRACE(opener);
        int levels = 0;
        COLORREF first = 0;
        inside([&] {
            PlatformTest_KeyPress(VK_UP);
            PlatformTest_KeyPress(opener);
            g_inside = [&] {
                PlatformTest_RunUntilIdle();
                levels = platform_test::PopupMenuLevels();
                RECT lit {};
                if (platform_test::PopupMenuItemRect(1, 0, lit))
                    first = PlatformTest_ScreenPixel(lit.right - 3, lit.top + 2);
                platform_test::DismissPopupMenu();
            };
            SetTimer(owner, 78, 20, RunInside);
        });
        EXPECT_EQ(track(), 0u);
        EXPECT_EQ(levels, 2);
        EXPECT_EQ(first, RGB(0, 0, 128));
    }
}

TEST_F(ControlsPopupMenu, DrawsItsItemsWithTheHighlightOnTheCurrentOne)
{
    inside([&] {
        PlatformTest_KeyPress(VK_DOWN);
        g_inside = [&] {
            PlatformTest_RunUntilIdle();
            RECT lit {};
            RECT plain {};
            ASSERT_TRUE(platform_test::PopupMenuItemRect(0, 0, lit));
            ASSERT_TRUE(platform_test::PopupMenuItemRect(0, 3, plain));
            EXPECT_EQ(PlatformTest_ScreenPixel(lit.right - 3, lit.top + 2), RGB(0, 0, 128));
            EXPECT_EQ(PlatformTest_ScreenPixel(plain.right - 3, plain.top + 2), RGB(255, 255, 255));
            EXPECT_EQ(PlatformTest_ScreenPixel(lit.left - 1, lit.top + 2), RGB(0, 0, 0)) << "frame";
            platform_test::DismissPopupMenu();
        };
        SetTimer(owner, 78, 20, RunInside);
    });
    EXPECT_EQ(track(), 0u);
}

}
