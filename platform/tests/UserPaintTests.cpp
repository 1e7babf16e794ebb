// Update regions, WM_PAINT and the pixels windows put on the headless screen.
#include "UserMessageLog.h"
#include "display/Display.h"
#include "display/HeadlessBackend.h"

#include <DeviceTest.h>
#include <platform_test.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

using namespace user_tests;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Windows that paint their whole client area in one colour each.
class UserPaint : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        PlatformTest_AdvanceInputClock(10000);
    }
    void TearDown() override
    {
        testdevice::SaveScreenshotOnFailure();
        for (HWND h : tops)
            DestroyWindow(h);
        PlatformTest_RunUntilIdle();
    }
    HWND painted(const char* name, COLORREF colour, DWORD style, HWND parent, RECT rect)
    {
        colours[name] = colour;
        std::string key = name;
        windows.react(name, [this, key](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_PAINT) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(h, &ps);
                RECT client;
                GetClientRect(h, &client);
                fill(dc, client, colours[key]); // the DC keeps it inside the update region
                last_paint[key] = ps.rcPaint;
                EndPaint(h, &ps);
                return 0;
            }
            if (m == WM_ERASEBKGND)
                return 1;
            return std::nullopt;
        });
        HWND h = windows.create(name, style, parent, rect);
        if (!parent)
            tops.push_back(h);
        return h;
    }

    TestWindows windows;
    std::vector<HWND> tops;
    std::map<std::string, COLORREF> colours;
    std::map<std::string, RECT> last_paint;
};

TEST_F(UserPaint, ChildrenPaintOverTheirParentAndTheDesktopShowsAround)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE, nullptr, { 0, 26, 240, 320 });
    painted("child", kRed, WS_CHILD | WS_VISIBLE, form, { 20, 20, 120, 60 });
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(5, 5), kWhite);
    EXPECT_EQ(PlatformTest_ScreenPixel(5, 30), kBlue);
    EXPECT_EQ(PlatformTest_ScreenPixel(25, 26 + 25), kRed);
    EXPECT_EQ(PlatformTest_ScreenPixel(119, 26 + 59), kRed);
    EXPECT_EQ(PlatformTest_ScreenPixel(120, 26 + 60), kBlue);
    // Repainting the parent alone brings the child back over it.
    InvalidateRect(form, nullptr, FALSE);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(25, 26 + 25), kRed);
}

TEST_F(UserPaint, ClipChildrenKeepsTheParentOffItsChildren)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, { 0, 0, 100, 100 });
    painted("child", kRed, WS_CHILD | WS_VISIBLE, form, { 10, 10, 50, 50 });
    PlatformTest_RunUntilIdle();
    windows.clear();
    InvalidateRect(form, nullptr, FALSE);
    PlatformTest_RunUntilIdle();
    windows.expect({ { "form", WM_PAINT, 0, 0 } }, "clip children: only the parent repaints");
    EXPECT_EQ(PlatformTest_ScreenPixel(20, 20), kRed);
    EXPECT_EQ(PlatformTest_ScreenPixel(60, 60), kBlue);
}

TEST_F(UserPaint, PaintDcIsClippedToTheUpdateRegion)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 100, 100 });
    PlatformTest_RunUntilIdle();
    colours["form"] = kGreen;
    RECT part { 10, 10, 20, 30 };
    InvalidateRect(form, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(form, &update, FALSE));
    EXPECT_EQ(update.right, 20);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(GetUpdateRect(form, &update, FALSE));
    EXPECT_EQ(last_paint["form"].left, 10);
    EXPECT_EQ(last_paint["form"].bottom, 30);
    EXPECT_EQ(PlatformTest_ScreenPixel(15, 15), kGreen);
    EXPECT_EQ(PlatformTest_ScreenPixel(25, 15), kBlue);
    ValidateRect(form, nullptr);
}

TEST_F(UserPaint, EraseComesFirstInsideBeginPaintWhenAsked)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 100, 100 });
    PlatformTest_RunUntilIdle();
    windows.clear();
    InvalidateRect(form, nullptr, TRUE);
    PlatformTest_RunUntilIdle();
    InvalidateRect(form, nullptr, FALSE);
    PlatformTest_RunUntilIdle();
    windows.expect({ { "form", WM_PAINT, 0, 0 }, { "form", WM_ERASEBKGND, ANY, 0 }, { "form", WM_PAINT, 0, 0 } }, "erase on request");
}

TEST_F(UserPaint, RedrawUpdateNowPaintsTheTreeAtOnce)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, { 0, 0, 100, 100 });
    painted("one", kRed, WS_CHILD | WS_VISIBLE, form, { 0, 0, 10, 10 });
    painted("two", kGreen, WS_CHILD | WS_VISIBLE, form, { 20, 0, 30, 10 });
    PlatformTest_RunUntilIdle();
    windows.clear();
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    windows.expect({ { "form", WM_PAINT, 0, 0 }, { "one", WM_PAINT, 0, 0 }, { "two", WM_PAINT, 0, 0 } }, "update now");
    RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    windows.expect({}, "invalidate only");
    UpdateWindow(form);
    windows.expect({ { "form", WM_PAINT, 0, 0 }, { "one", WM_PAINT, 0, 0 }, { "two", WM_PAINT, 0, 0 } }, "update window");
}

TEST_F(UserPaint, HidingAWindowRepaintsWhatWasBelow)
{
    painted("back", kBlue, WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 100, 100 });
    HWND front = painted("front", kRed, WS_POPUP | WS_VISIBLE, nullptr, { 50, 50, 150, 150 });
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(60, 60), kRed);
    ShowWindow(front, SW_HIDE);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(60, 60), kBlue);
    EXPECT_EQ(PlatformTest_ScreenPixel(120, 120), kWhite);
    MoveWindow(tops[0], 100, 100, 50, 50, TRUE);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(10, 10), kWhite);
    EXPECT_EQ(PlatformTest_ScreenPixel(120, 120), kBlue);
}

TEST_F(UserPaint, TheLayerDrawsBordersAndTheScrollBar)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, { 0, 0, 100, 100 });
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 999, 100, 0, 0 };
    SetScrollInfo(form, SB_VERT, &info, TRUE);
    PlatformTest_RunUntilIdle();
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(PlatformTest_ScreenPixel(0, 50), kBlack);
    EXPECT_EQ(PlatformTest_ScreenPixel(1, 50), kBlue);
    EXPECT_EQ(PlatformTest_ScreenPixel(98 - bar, 50), kBlue);
    EXPECT_NE(PlatformTest_ScreenPixel(99 - bar, 50), kBlue);
    COLORREF thumb_top = PlatformTest_ScreenPixel(99 - bar / 2, 1 + bar + 1);
    COLORREF track_bottom = PlatformTest_ScreenPixel(99 - bar / 2, 98 - bar - 1);
    EXPECT_NE(thumb_top, kBlue);
    EXPECT_NE(thumb_top, track_bottom); // the thumb sits at the top of the track
    SetScrollPos(form, SB_VERT, 900, TRUE);
    EXPECT_EQ(PlatformTest_ScreenPixel(99 - bar / 2, 98 - bar - 1), thumb_top);

    // The arrow boxes hold triangles pointing up and down: dark rows that widen away from the tip.
    auto dark_rows = [&](int top, int bottom) {
        std::vector<int> widths;
        for (int y = top; y < bottom; ++y) {
            int dark = 0;
            for (int x = 99 - bar; x < 99; ++x)
                dark += PlatformTest_ScreenPixel(x, y) == kBlack ? 1 : 0;
            if (dark > 0)
                widths.push_back(dark);
        }
        return widths;
    };
    const std::vector<int> up = dark_rows(1, 1 + bar);
    ASSERT_GE(up.size(), 2u);
    EXPECT_EQ(up.front(), 1);
    for (size_t i = 1; i < up.size(); ++i)
        EXPECT_EQ(up[i], up[i - 1] + 2) << "row " << i;
    std::vector<int> down = dark_rows(99 - bar, 99);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, up);
}

TEST_F(UserPaint, PaintComesOnlyWhenNothingElseIsQueued)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 100, 100 });
    PlatformTest_RunUntilIdle();
    windows.clear();
    InvalidateRect(form, nullptr, FALSE);
    PostMessageW(form, WM_APP, 0, 0);
    PostMessageW(form, WM_APP + 1, 0, 0);
    PlatformTest_RunUntilIdle();
    windows.expect({ { "form", WM_APP, 0, 0 }, { "form", WM_APP + 1, 0, 0 }, { "form", WM_PAINT, 0, 0 } }, "paint last");
}

// A small window tree driven by taps and typing, checked by its messages and its pixels.
TEST_F(UserPaint, TapAndTypeIntoAWindowTree)
{
    HWND form = painted("form", kBlue, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, nullptr, { 0, 26, 240, 320 });
    HWND button = painted("button", kRed, WS_CHILD | WS_VISIBLE, form, { 20, 20, 120, 60 });
    std::u16string typed;
    HWND edit = windows.create("edit", WS_CHILD | WS_VISIBLE | WS_TABSTOP, form, { 20, 100, 220, 120 });
    windows.react("button", [&, button](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONUP) {
            colours["button"] = kGreen;
            InvalidateRect(h, nullptr, FALSE);
            SetFocus(edit);
        }
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(button, &ps);
            fill(dc, RECT { 0, 0, 100, 40 }, colours["button"]);
            EndPaint(button, &ps);
            return 0;
        }
        return std::nullopt;
    });
    windows.react("edit", [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CHAR) {
            typed += static_cast<char16_t>(w);
            InvalidateRect(h, nullptr, FALSE);
        }
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            fill(dc, RECT { 0, 0, 200, 20 }, kWhite);
            fill(dc, RECT { 0, 0, static_cast<LONG>(10 * typed.size()), 20 }, kBlack);
            EndPaint(h, &ps);
            return 0;
        }
        return std::nullopt;
    });
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(PlatformTest_ScreenPixel(30, 26 + 30), kRed);
    windows.clear();
    windows.ignore({ WM_PAINT, WM_ERASEBKGND });
    PlatformTest_Tap(30, 26 + 30);
    PlatformTest_TypeText(u"abc");
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10) },
                       { "button", WM_LBUTTONUP, 0, MAKELPARAM(10, 10) },
                       { "form", WM_KILLFOCUS, W("edit"), 0 },
                       { "edit", WM_SETFOCUS, W("form"), 0 },
                       { "edit", WM_KEYDOWN, 'A', ANY },
                       { "edit", WM_CHAR, 'a', ANY },
                       { "edit", WM_KEYUP, 'A', ANY },
                       { "edit", WM_KEYDOWN, 'B', ANY },
                       { "edit", WM_CHAR, 'b', ANY },
                       { "edit", WM_KEYUP, 'B', ANY },
                       { "edit", WM_KEYDOWN, 'C', ANY },
                       { "edit", WM_CHAR, 'c', ANY },
                       { "edit", WM_KEYUP, 'C', ANY },
                   },
                   "tap and type");
    EXPECT_EQ(typed, u"abc");
    EXPECT_EQ(PlatformTest_ScreenPixel(30, 26 + 30), kGreen);
    EXPECT_EQ(PlatformTest_ScreenPixel(20 + 29, 26 + 105), kBlack);
    EXPECT_EQ(PlatformTest_ScreenPixel(20 + 31, 26 + 105), kWhite);
    EXPECT_EQ(PlatformTest_ScreenPixel(10, 26 + 10), kBlue);
    EXPECT_EQ(PlatformTest_ScreenPixel(10, 10), kWhite);

    std::string png = testdevice::ScratchPath("tree.png");
    ASSERT_TRUE(PlatformTest_SaveScreenshot(png.c_str()));
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

}

namespace {

TEST(DisplayHeadless, KeepsTheScreenshotFileUpToDate)
{
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    std::string path = testdevice::ScratchPath("headless-screen.png");
    std::filesystem::remove(path);
    platform::display::Display::instance().use_backend(std::make_unique<platform::display::HeadlessBackend>(path));
    TestWindows windows;
    HWND form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 50, 50 });
    PlatformTest_RunUntilIdle();
    platform::display::Display::instance().serve(GetCurrentThreadId());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_GT(std::filesystem::file_size(path), 8u);
    DestroyWindow(form);
    platform::display::Display::instance().use_backend(nullptr);
}

}
