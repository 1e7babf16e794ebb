// STATIC labels and BUTTON controls.
#include "UserMessageLog.h"

#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

using namespace user_tests;

namespace {

class ControlsStaticButton : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
    }
    void TearDown() override
    {
        if (IsWindow(form))
            DestroyWindow(form);
        DeleteObject(green);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    // Rows of the rectangle that hold a pixel darker than mid grey.
    static int InkRows(RECT r)
    {
        int rows = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                COLORREF c = PlatformTest_ScreenPixel(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    TestWindows windows;
    HWND form { nullptr };
    HBRUSH green { CreateSolidBrush(RGB(200, 255, 200)) };
};

TEST_F(ControlsStaticButton, StaticWrapsWordsInTheParentsColours)
{
    windows.react("form", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(green);
        return std::nullopt;
    });
    HWND one_line = CreateWindowExW(0, u"STATIC", u"short", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 200, 60, form, nullptr, nullptr, nullptr);
    HWND wrapped = CreateWindowExW(0, u"STATIC", u"a label long enough to need several lines here", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                   10, 100, 60, 120, form, nullptr, nullptr, nullptr);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(windows.of(WM_CTLCOLORSTATIC).empty());
    EXPECT_EQ(PlatformTest_ScreenPixel(205, 65), RGB(200, 255, 200));
    int single = InkRows(RECT { 10, 10, 210, 70 });
    int several = InkRows(RECT { 10, 100, 70, 220 });
    EXPECT_GT(single, 3);
    EXPECT_GT(several, 2 * single) << "the long label wraps onto more lines";
    SetWindowTextW(one_line, u"");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(InkRows(RECT { 10, 10, 210, 70 }), 0) << "a new text repaints";
    (void)wrapped;
}

TEST_F(ControlsStaticButton, PushButtonTapSendsClicked)
{
    HWND button = CreateWindowExW(0, u"BUTTON", u"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, form,
                                  reinterpret_cast<HMENU>(42), nullptr, nullptr);
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_Tap(30, 20);
    PlatformTest_RunUntilIdle();
    auto commands = windows.of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wparam, MAKEWPARAM(42, BN_CLICKED));
    EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lparam), button);
    windows.clear();
    // Pressed inside, released outside: no click.
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_StylusDown(30, 20);
    PlatformTest_StylusMove(150, 150);
    PlatformTest_StylusUp(150, 150);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(windows.of(WM_COMMAND).empty());
}

TEST_F(ControlsStaticButton, AutoCheckBoxesToggleAndRadiosExcludeEachOther)
{
    HWND check = CreateWindowExW(0, u"BUTTON", u"c", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 80, 20, form, nullptr, nullptr, nullptr);
    HWND a = CreateWindowExW(0, u"BUTTON", u"a", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 40, 80, 20, form, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, u"BUTTON", u"b", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 70, 80, 20, form, nullptr, nullptr, nullptr);
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(a, BM_CLICK, 0, 0);
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
}

// A ticked box at either density: a dark mark in the middle, with a light margin between it and
// the frame, so that it does not read as a solid block.
TEST_F(ControlsStaticButton, CheckMarkKeepsItsMarginAtEveryDensity)
{
    struct Case {
        int width, height, dpi;
    };
    for (const Case& c : { Case { 240, 320, 96 }, Case { 480, 640, 192 } }) {
        SCOPED_TRACE(c.dpi);
        PlatformTest_ConfigureScreen(c.width, c.height, c.dpi, u"PocketPC");
        HWND host = windows.create("host", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, c.width, c.height });
        const int height = 20 * c.dpi / 96;
        HWND check = CreateWindowExW(0, u"BUTTON", u"c", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, c.width / 2,
                                     height, host, nullptr, nullptr, nullptr);
        SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
        UpdateWindow(check);
        PlatformTest_RunUntilIdle();
        // Across the box's middle row, from its frame at the left edge: dark frame, light margin,
        // dark mark up to the middle.
        const int box = 12 * c.dpi / 96;
        const int y = height / 2;
        auto dark = [&](int x) {
            const COLORREF p = PlatformTest_ScreenPixel(x, y);
            return GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 128;
        };
        EXPECT_TRUE(dark(0)) << "frame";
        EXPECT_FALSE(dark(1)) << "margin";
        EXPECT_FALSE(dark(box / 4 - 1)) << "margin";
        EXPECT_TRUE(dark(box / 2)) << "mark";
        DestroyWindow(host);
    }
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
}

}
