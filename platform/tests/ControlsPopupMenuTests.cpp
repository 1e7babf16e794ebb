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
