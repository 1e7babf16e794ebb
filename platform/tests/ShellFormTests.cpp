// A form as the program builds one: sized by the shell, an edit field, the input panel's
// preference and a soft-key bar; typed into and confirmed with a soft key, on the headless screen.
#include "UserMessageLog.h"

#include <DeviceTest.h>

#include <aygshell.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

using namespace user_tests;

namespace {

class ShellForm : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        windows.react("form", [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_CTLCOLOREDIT) {
                SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
                SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 255, 240));
                return reinterpret_cast<LRESULT>(field_brush);
            }
            if (m == WM_HOTKEY) {
                SHSendBackToFocusWindow(WM_HOTKEY, w, l);
                return 0;
            }
            return std::nullopt;
        });
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 30, 60, 200, 200 });
        SHINITDLGINFO init { SHIDIM_FLAGS, form, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLG | SHIDIF_SIPDOWN };
        SHInitDialog(&init);
        CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, -1, -1, 0, 0, form, reinterpret_cast<HMENU>(-1), nullptr, nullptr);
        edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 220, 22, form,
                               reinterpret_cast<HMENU>(3), nullptr, nullptr);
        SHMENUBARINFO info {};
        info.cbSize = sizeof info;
        info.hwndParent = form;
        info.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&info);
        TBBUTTON keys[2] {};
        keys[0] = TBBUTTON { I_IMAGENONE, IDOK, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"send") };
        keys[1] = TBBUTTON { I_IMAGENONE, IDCANCEL, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"cancel") };
        SendMessageW(SHFindMenuBar(form), TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(keys));
        SendMessageW(SHFindMenuBar(form), SHCMBM_OVERRIDEKEY, VK_TBACK,
                     MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
        SetFocus(edit);
        PlatformTest_RunUntilIdle();
        windows.clear();
    }
    void TearDown() override
    {
        testdevice::SaveScreenshotOnFailure();
        if (IsWindow(form))
            DestroyWindow(form);
        DeleteObject(field_brush);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    std::u16string Text() const
    {
        WCHAR buffer[64] = { };
        return std::u16string(buffer, GetWindowTextW(edit, buffer, 64));
    }
    // Pixels of `colour` inside a screen rectangle.
    static int Count(RECT r, COLORREF colour)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += PlatformTest_ScreenPixel(x, y) == colour;
        return n;
    }
    // Pixels darker than mid grey (text ink, whatever its smoothing).
    static int Dark(RECT r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = PlatformTest_ScreenPixel(x, y);
                n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
            }
        return n;
    }

    TestWindows windows;
    HWND form { nullptr };
    HWND edit { nullptr };
    HBRUSH field_brush { CreateSolidBrush(RGB(255, 255, 240)) };
};

TEST_F(ShellForm, TypeThenSendWithTheLeftSoftKey)
{
    RECT window {};
    GetWindowRect(form, &window);
    EXPECT_EQ(window.top, 26);
    EXPECT_EQ(window.bottom, 294);
    EXPECT_TRUE(platform_test::InputPanelVisible()) << "the focused edit raised the panel";

    RECT field {};
    GetWindowRect(edit, &field);
    int ink_before = Dark(field);
    PlatformTest_TypeText(u"Hello");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(), u"Hello");
    EXPECT_GT(Dark(field), ink_before + 20) << "the typed text is on the screen";
    EXPECT_EQ(PlatformTest_ScreenPixel(field.right - 3, field.bottom - 3), RGB(255, 255, 240)) << "the parent's brush";

    // Back through the menu bar's override erases one character.
    PlatformTest_KeyPress(VK_TBACK);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(), u"Hell");

    // The bar and its keys are drawn at the bottom.
    EXPECT_EQ(PlatformTest_ScreenPixel(1, 319), RGB(0, 0, 0));
    EXPECT_GT(Count(RECT { 0, 294, 120, 320 }, RGB(255, 255, 255)), 10);

    windows.clear();
    PlatformTest_KeyPress(VK_TSOFT1);
    PlatformTest_RunUntilIdle();
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), IDOK);

    windows.clear();
    PlatformTest_Tap(200, 307);
    PlatformTest_RunUntilIdle();
    commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wparam), IDCANCEL);
    EXPECT_EQ(Text(), u"Hell") << "soft keys type nothing";
}

}
