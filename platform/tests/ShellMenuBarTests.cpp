// The soft-key menu bar: its keys reach the owner, its popup, the toolbar messages and the
// Back key override; on a keypad phone Back erasing in a text field and otherwise going back a
// step, taken over or not, and the menus chosen by keys from their first item.
#include "UserMessageLog.h"

#include <aygshell.h>
#include <ResourceBlock.h>
#include <platform/ModuleRegistration.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <functional>

using namespace user_tests;

namespace {

class ShellMenuBar : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, PlatformType());
        if (OverFirstScreen()) {
            SetActiveWindow(nullptr); // nothing in front: `first` is the program's first screen
            first = windows.create("first", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 320 });
        }
        form = windows.create("form", WS_POPUP | WS_VISIBLE, first, { 0, 0, 240, 320 });
        popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING, 40028, u"settings");
        AppendMenuW(popup, MF_STRING, 40005, u"exit");
        SHMENUBARINFO info {};
        info.cbSize = sizeof info;
        info.hwndParent = form;
        info.dwFlags = SHCMBF_EMPTYBAR;
        ASSERT_TRUE(SHCreateMenuBar(&info));
        bar = info.hwndMB;
        TBBUTTON buttons[2] {};
        buttons[0] = TBBUTTON { I_IMAGENONE, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"ok") };
        buttons[1] = TBBUTTON { I_IMAGENONE, 103, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(popup),
                                reinterpret_cast<INT_PTR>(u"menu") };
        ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons)));
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    void TearDown() override
    {
        for (HWND top : { form, first })
            if (top && IsWindow(top))
                DestroyWindow(top);
        DestroyMenu(popup);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    }
    virtual LPCWSTR PlatformType() const { return u"PocketPC"; }
    // Whether the form is a screen opened over the program's first one, which owns it.
    virtual bool OverFirstScreen() const { return false; }
    std::vector<int> commands() const
    {
        std::vector<int> ids;
        for (const auto& r : windows.of(WM_COMMAND))
            ids.push_back(LOWORD(r.wparam));
        return ids;
    }

    TestWindows windows;
    HWND first { nullptr };
    HWND form { nullptr };
    HWND bar { nullptr };
    HMENU popup { nullptr };
};

TEST_F(ShellMenuBar, SitsAtTheBottomAndIsFoundByItsOwner)
{
    EXPECT_EQ(SHFindMenuBar(form), bar);
    EXPECT_EQ(SHFindMenuBar(bar), nullptr);
    RECT r {};
    GetWindowRect(bar, &r);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_EQ(r.top, 320 - 26);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(platform_test::SoftKeyText(form, 0), u"ok");
    EXPECT_EQ(platform_test::SoftKeyText(form, 1), u"menu");
    // Drawn: a dark bar with light text in the left key.
    EXPECT_EQ(PlatformTest_ScreenPixel(2, 318), RGB(0, 0, 0));
    int light = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 296; y < 318; ++y)
            light += PlatformTest_ScreenPixel(x, y) == RGB(255, 255, 255);
    EXPECT_GT(light, 5);
}

struct SoftKeyCase {
    const char* name;
    std::vector<UINT> keys;
    std::vector<int> commands;
};

class ShellSoftKeys : public ShellMenuBar, public testing::WithParamInterface<SoftKeyCase> { };

TEST_P(ShellSoftKeys, ReachTheOwner)
{
    for (UINT key : GetParam().keys)
        PlatformTest_KeyPress(key);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(commands(), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellSoftKeys, testing::Values(
    SoftKeyCase { "left soft key", { VK_TSOFT1 }, { 1 } },
    SoftKeyCase { "right opens its menu", { VK_TSOFT2, VK_DOWN, VK_DOWN, VK_RETURN }, { 40005 } },
    SoftKeyCase { "menu dismissed", { VK_TSOFT2, VK_ESCAPE }, { } }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

TEST_F(ShellMenuBar, TheMenuKeySendsInitMenuPopupWithItsCommand)
{
    PlatformTest_KeyPress(VK_TSOFT2);
    PlatformTest_KeyPress(VK_ESCAPE);
    PlatformTest_RunUntilIdle();
    auto init = windows.of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HMENU>(init[0].wparam), popup);
    EXPECT_EQ(init[0].lparam, 103);
}

TEST_F(ShellMenuBar, TappingTheLeftKey)
{
    PlatformTest_Tap(30, 310);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(commands(), (std::vector<int> { 1 }));
}

TEST_F(ShellMenuBar, AHiddenBarLeavesTheSoftKeysToTheFocus)
{
    ShowWindow(bar, SW_HIDE);
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_KeyPress(VK_TSOFT1);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(commands().empty());
    ASSERT_EQ(windows.of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(windows.of(WM_KEYDOWN)[0].wparam, static_cast<WPARAM>(VK_TSOFT1));
}

TEST_F(ShellMenuBar, ToolbarMessagesReadAndChangeTheKeys)
{
    TBBUTTON b {};
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(b.idCommand, 103);
    EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&b)));
    TBBUTTONINFOW info {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_LPARAM;
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 103, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(reinterpret_cast<HMENU>(info.lParam), popup);
    WCHAR text[128];
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 127;
    SendMessageW(bar, TB_GETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(std::u16string(text), u"ok");
    std::u16string empty;
    std::u16string translated = u"Fertig";
    info.pszText = empty.data();
    SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info));
    info.pszText = translated.data();
    SendMessageW(bar, TB_SETBUTTONINFOW, 1, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(platform_test::SoftKeyText(form, 0), u"Fertig");
    EXPECT_EQ(SendMessageW(bar, TB_GETBUTTONINFOW, 999, reinterpret_cast<LPARAM>(&info)), -1);
}

TEST_F(ShellMenuBar, OverriddenBackReachesTheOwnerAsHotKeyDownAndUp)
{
    PlatformTest_KeyPress(VK_TBACK);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_HOTKEY).empty());
    EXPECT_EQ(windows.of(WM_KEYDOWN).size(), 1u) << "without the override Back is an ordinary key";
    windows.clear();

    SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
    PlatformTest_KeyPress(VK_TBACK);
    PlatformTest_RunUntilIdle();
    auto hot = windows.of(WM_HOTKEY);
    ASSERT_EQ(hot.size(), 2u);
    EXPECT_EQ(HIWORD(hot[0].lparam), VK_TBACK);
    EXPECT_EQ(LOWORD(hot[0].lparam) & MOD_KEYUP, 0);
    EXPECT_EQ(HIWORD(hot[1].lparam), VK_TBACK);
    EXPECT_NE(LOWORD(hot[1].lparam) & MOD_KEYUP, 0);
    EXPECT_TRUE(windows.of(WM_KEYDOWN).empty());
}

TEST_F(ShellMenuBar, DestroyedWithItsOwner)
{
    DestroyWindow(form);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(SHFindMenuBar(form), nullptr);
}

// The same bar on a keypad phone, its form a screen opened over the program's first one, as the
// program's forms are. The form's close is only recorded: it stays to be looked at.
class ShellKeypad : public ShellMenuBar {
protected:
    void SetUp() override
    {
        ShellMenuBar::SetUp();
        windows.react("form", [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CLOSE)
                return 0;
            return std::nullopt;
        });
        SetForegroundWindow(form);
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    LPCWSTR PlatformType() const override { return u"SmartPhone"; }
    bool OverFirstScreen() const override { return true; }
    HWND child(const char16_t* cls, const char16_t* text, DWORD style, int y)
    {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 150, 24, form, nullptr,
                               nullptr, nullptr);
    }
    // Takes Back over as the program's forms do: the key comes to the form, which hands it on.
    void OverrideBack()
    {
        SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
        windows.react("form", [](HWND, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
            if (message == WM_CLOSE)
                return 0;
            if (message == WM_HOTKEY) {
                SHSendBackToFocusWindow(message, wparam, lparam);
                return 0;
            }
            return std::nullopt;
        });
    }
};

struct BackCase {
    const char* name;
    const char16_t* control; // the focused child's class, or null for the form itself
    const char16_t* text;
    DWORD style;
    bool overridden;
    const char16_t* text_after;
    bool goes_back;
};

class ShellKeypadBack : public ShellKeypad, public testing::WithParamInterface<BackCase> { };

TEST_P(ShellKeypadBack, ErasesInATextFieldAndOtherwiseGoesBack)
{
    const BackCase& c = GetParam();
    if (c.overridden)
        OverrideBack();
    HWND focus = c.control ? child(c.control, c.text, c.style, 10) : form;
    SetFocus(focus);
    SendMessageW(focus, EM_SETSEL, 2, 2); // an edit's caret after what was typed
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_KeyPress(VK_TBACK);
    PlatformTest_RunUntilIdle();
    if (c.text_after) {
        WCHAR text[32] {};
        GetWindowTextW(focus, text, 32);
        EXPECT_EQ(std::u16string(text), c.text_after);
    }
    EXPECT_EQ(windows.of(WM_CLOSE).size(), c.goes_back ? 1u : 0u);
    EXPECT_TRUE(windows.of(WM_KEYDOWN).empty()) << "Back never arrives as a key";
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellKeypadBack, testing::Values(
    BackCase { "text field erases", u"EDIT", u"ab", 0, false, u"a", false },
    BackCase { "text field erases when taken over", u"EDIT", u"ab", 0, true, u"a", false },
    BackCase { "empty text field goes back", u"EDIT", u"", 0, false, u"", true },
    BackCase { "empty text field goes back when taken over", u"EDIT", u"", 0, true, u"", true },
    BackCase { "read-only text goes back", u"EDIT", u"read", ES_READONLY, true, u"read", true },
    BackCase { "button goes back", u"BUTTON", u"b", 0, false, nullptr, true },
    BackCase { "button goes back when taken over", u"BUTTON", u"b", 0, true, nullptr, true },
    BackCase { "the form itself goes back when taken over", nullptr, nullptr, 0, true, nullptr, true }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

// A dialog of the dialog class ends as cancelled, made over the form or with nothing in front.
TEST_F(ShellKeypad, BackCancelsADialog)
{
    for (bool over_form : { true, false }) {
        SCOPED_TRACE(over_form ? "over the form" : "with nothing in front");
        if (!over_form)
            SetActiveWindow(nullptr);
        HWND dialog = CreateWindowExW(0, u"#32770", u"Question", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        static std::vector<WORD> heard;
        heard.clear();
        SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(+[](HWND, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
            if (message == WM_COMMAND)
                heard.push_back(LOWORD(wparam));
            return FALSE;
        }));
        HWND button = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, dialog, nullptr, nullptr, nullptr);
        SetForegroundWindow(dialog);
        SetFocus(button);
        PlatformTest_RunUntilIdle();
        PlatformTest_KeyPress(VK_TBACK);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(heard, (std::vector<WORD> { IDCANCEL }));
        DestroyWindow(dialog);
        SetForegroundWindow(form);
    }
}

// How the screen that hears Back came to be, beside the program's first screen `first`.
enum class Opened { First, OwnedByFirst, OverFirst, OverAScreenSinceClosed, WithNothingInFront };

struct ScreenCase {
    const char* name;
    Opened opened;
    bool closes;
    const char* active_after; // the window in front after Back, when the test knows it
};

class ShellKeypadScreens : public ShellKeypad, public testing::WithParamInterface<ScreenCase> { };

// Back where no control takes it closes a screen opened over another one: one owned by it, or
// one made while it was in front, even when that one has closed since. A screen opened over no
// other, the program's first, is never closed: it goes behind every other window, the program
// still running, and the one it covered comes to the front; brought back, its control has the
// focus again.
TEST_P(ShellKeypadScreens, BackClosesAScreenOpenedOverAnotherAndSendsTheFirstBehind)
{
    const ScreenCase& c = GetParam();
    DestroyWindow(form);
    form = nullptr;
    SetForegroundWindow(first);
    const RECT whole { 0, 0, 240, 320 };
    HWND screen = first;
    switch (c.opened) {
    case Opened::First:
        break;
    case Opened::OwnedByFirst:
        screen = windows.create("screen", WS_POPUP | WS_VISIBLE, first, whole);
        break;
    case Opened::OverFirst:
        screen = windows.create("screen", WS_POPUP | WS_VISIBLE, nullptr, whole);
        break;
    case Opened::OverAScreenSinceClosed: {
        HWND middle = windows.create("middle", WS_POPUP | WS_VISIBLE, nullptr, whole);
        SetForegroundWindow(middle);
        screen = windows.create("screen", WS_POPUP | WS_VISIBLE, nullptr, whole);
        DestroyWindow(middle);
        break;
    }
    case Opened::WithNothingInFront:
        SetActiveWindow(nullptr);
        screen = windows.create("screen", WS_POPUP | WS_VISIBLE, nullptr, whole);
        break;
    }
    for (const char* name : { "first", "screen" })
        windows.react(name, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CLOSE)
                return 0;
            return std::nullopt;
        });
    HWND button = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 24, screen,
                                  nullptr, nullptr, nullptr);
    SetForegroundWindow(screen);
    SetFocus(button);
    PlatformTest_RunUntilIdle();
    windows.clear();

    PlatformTest_KeyPress(VK_TBACK);
    PlatformTest_RunUntilIdle();
    std::vector<std::string> closed;
    for (const auto& r : windows.of(WM_CLOSE))
        closed.push_back(windows.name_of(r.hwnd));
    EXPECT_EQ(closed, c.closes ? std::vector<std::string> { "screen" } : std::vector<std::string> {});
    EXPECT_TRUE(windows.of(WM_DESTROY).empty());
    ASSERT_TRUE(IsWindow(screen));
    EXPECT_TRUE(IsWindowVisible(screen));
    if (c.active_after) {
        EXPECT_EQ(windows.name_of(GetActiveWindow()), c.active_after);
    }
    if (c.closes)
        return;
    EXPECT_NE(GetActiveWindow(), screen);
    EXPECT_FALSE(GetFocus() && IsChild(screen, GetFocus())) << "the keys no longer reach it";
    EXPECT_EQ(GetWindow(screen, GW_HWNDNEXT), nullptr) << "behind every other window";
    SetForegroundWindow(screen);
    EXPECT_EQ(GetFocus(), button) << "brought back";
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellKeypadScreens, testing::Values(
    ScreenCase { "the first screen goes behind", Opened::First, false, nullptr },
    ScreenCase { "a screen it owns closes", Opened::OwnedByFirst, true, "screen" },
    ScreenCase { "a screen made over it closes", Opened::OverFirst, true, "screen" },
    ScreenCase { "a screen made over one since closed closes", Opened::OverAScreenSinceClosed, true, "screen" },
    ScreenCase { "a screen made with nothing in front goes behind the first", Opened::WithNothingInFront, false,
                 "first" }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

struct MenuCase {
    const char* name;
    std::vector<UINT> keys;
    std::vector<int> commands;
};

class ShellKeypadMenu : public ShellKeypad, public testing::WithParamInterface<MenuCase> {
protected:
    // A timer comes after the keys queued before it: a menu still open then is left open by
    // them. It is closed (with any it opened), so the test goes on to say so.
    static void CALLBACK CloseWhatTheKeysLeftOpen(HWND hwnd, UINT, UINT_PTR id, DWORD)
    {
        if (platform_test::PopupMenuLevels() == 0) {
            KillTimer(hwnd, id);
            return;
        }
        s_left_open = true;
        platform_test::DismissPopupMenu();
    }
    static inline bool s_left_open = false;
};

// Opened from its soft key, the menu has its first item lit: the action key chooses it at once.
// Back and the soft keys close it, leaving the window as it was.
TEST_P(ShellKeypadMenu, OpensOnItsFirstItem)
{
    OverrideBack();
    s_left_open = false;
    for (UINT key : GetParam().keys)
        PlatformTest_KeyPress(key);
    SetTimer(form, 1, 1, CloseWhatTheKeysLeftOpen);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(commands(), GetParam().commands);
    EXPECT_TRUE(windows.of(WM_CLOSE).empty());
    EXPECT_FALSE(s_left_open) << "the keys left a menu open";
}

INSTANTIATE_TEST_SUITE_P(Rows, ShellKeypadMenu, testing::Values(
    MenuCase { "the action key chooses the first item", { VK_TSOFT2, VK_RETURN }, { 40028 } },
    MenuCase { "down goes to the second", { VK_TSOFT2, VK_DOWN, VK_RETURN }, { 40005 } },
    MenuCase { "back closes it", { VK_TSOFT2, VK_TBACK }, {} },
    MenuCase { "its soft key closes it", { VK_TSOFT2, VK_TSOFT2 }, {} },
    MenuCase { "the other soft key closes it", { VK_TSOFT2, VK_TSOFT1 }, {} }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

}

namespace {

struct Bytes {
    std::vector<unsigned char> data;
    void word(unsigned w) { data.push_back(w & 0xff); data.push_back((w >> 8) & 0xff); }
    void text(std::u16string_view t)
    {
        word(static_cast<unsigned>(t.size()));
        for (char16_t c : t)
            word(c);
    }
    // An item of the packed menu-bar form: id, flags, child count, text.
    void item(unsigned id, unsigned flags, unsigned children, std::u16string_view t)
    {
        word(id);
        word(flags);
        word(children);
        text(t);
    }
};

const int kAnchor = 0;

class ShellMenuBarResource : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        bar_bytes.word(1);
        bar_bytes.word(2);
        bar_bytes.item(1, 0, 0, u"ok"); // a button: command, string id, item count, text
        bar_bytes.item(103, 0, 3, u"menu");
        bar_bytes.item(40028, 0, 0, u"settings");
        bar_bytes.item(0, 1, 0, u"");
        bar_bytes.item(0, 2, 1, u"help");
        bar_bytes.item(40004, 0, 0, u"about");
        menu_bytes.word(0);
        menu_bytes.word(0);
        menu_bytes.word(MF_END);
        menu_bytes.word(7);
        for (char16_t c : std::u16string_view(u"go"))
            menu_bytes.word(c);
        menu_bytes.word(0); // a menu template's texts end with a NUL
        resources.Add(0, u"MENUBAR", 103, nullptr, bar_bytes.data.data(), bar_bytes.data.size());
        resources.Add(4, nullptr, 200, nullptr, menu_bytes.data.data(), menu_bytes.data.size());
        resources.Register(&kAnchor);
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 320 });
    }
    void TearDown() override
    {
        if (IsWindow(form))
            DestroyWindow(form);
        PlatformUnregisterResources(&kAnchor);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }

    // Makes the form's menu bar from this module's menu-bar resource `id`: what SHCreateMenuBar
    // answers, and the bar in `made`.
    BOOL create_bar(UINT id, HWND& made)
    {
        SHMENUBARINFO info {};
        info.cbSize = sizeof info;
        info.hwndParent = form;
        info.nToolBarId = id;
        info.hInstRes = GetModuleHandleW(nullptr);
        const BOOL result = SHCreateMenuBar(&info);
        made = info.hwndMB;
        return result;
    }

    Bytes bar_bytes;
    Bytes menu_bytes;
    testdevice::ResourceBlock resources;
    TestWindows windows;
    HWND form { nullptr };
};

TEST_F(ShellMenuBarResource, BuildsTheKeysAndTheirPopupFromTheModule)
{
    HWND made = nullptr;
    ASSERT_TRUE(create_bar(103, made));
    EXPECT_EQ(platform_test::SoftKeyText(form, 0), u"ok");
    EXPECT_EQ(platform_test::SoftKeyText(form, 1), u"menu");
    TBBUTTONINFOW b {};
    b.cbSize = sizeof b;
    b.dwMask = TBIF_LPARAM;
    ASSERT_EQ(SendMessageW(made, TB_GETBUTTONINFOW, 103, reinterpret_cast<LPARAM>(&b)), 1);
    HMENU popup = reinterpret_cast<HMENU>(b.lParam);
    ASSERT_TRUE(IsMenu(popup));
    EXPECT_EQ(GetMenuItemCount(popup), 3);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(popup, 2), 0), 40004u);
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_KeyPress(VK_TSOFT2);
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    auto init = windows.of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].lparam, 103) << "the soft key's command";
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), 40028);
    DestroyWindow(form);
    EXPECT_FALSE(IsMenu(popup)) << "the bar's menus go with it";
}

// A second button of "ok" that the resource hides: in the bar, but no soft key shows or takes it.
TEST_F(ShellMenuBarResource, AHiddenButtonTakesNoSoftKey)
{
    Bytes hidden;
    hidden.word(2);
    hidden.word(2);
    for (unsigned state : { TBSTATE_ENABLED, TBSTATE_ENABLED | TBSTATE_HIDDEN }) {
        hidden.word(1); // command, string id, state, item count, text
        hidden.word(0);
        hidden.word(state);
        hidden.word(0);
        hidden.text(u"ok");
    }
    resources.Add(0, u"MENUBAR", 104, nullptr, hidden.data.data(), hidden.data.size());
    resources.Register(&kAnchor);
    HWND made = nullptr;
    ASSERT_TRUE(create_bar(104, made));
    EXPECT_EQ(platform_test::MenuBarButtons(form),
              (std::vector<platform_test::MenuBarButton> { { 1, false }, { 1, true } }));
    EXPECT_EQ(platform_test::SoftKeyText(form, 0), u"ok");
    EXPECT_EQ(platform_test::SoftKeyText(form, 1), u"");
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_KeyPress(VK_TSOFT2);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_COMMAND).empty()) << "the right soft key is empty";
    PlatformTest_KeyPress(VK_TSOFT1);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(windows.of(WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(windows.of(WM_COMMAND)[0].wparam), 1);
}

TEST_F(ShellMenuBarResource, MissingResourceFailsAndMenuResourcesLoad)
{
    HWND made = nullptr;
    EXPECT_FALSE(create_bar(999, made));
    EXPECT_EQ(made, nullptr);
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200));
    ASSERT_NE(menu, nullptr);
    WCHAR text[8] = { };
    EXPECT_EQ(GetMenuStringW(menu, 7, text, 8, MF_BYCOMMAND), 2);
    EXPECT_EQ(std::u16string(text), u"go");
    DestroyMenu(menu);
    EXPECT_EQ(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(201)), nullptr);
}

}
