// The HTML view: what it draws and how a tapped link reaches its owner.
#include "UserMessageLog.h"

#include <htmlctrl.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>

using namespace user_tests;

namespace {

class ControlsHtmlView : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        ASSERT_TRUE(InitHTMLControl(nullptr));
        windows.react("host", [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_NOTIFY) {
                auto* nm = reinterpret_cast<NM_HTMLVIEW*>(l);
                if (nm->hdr.code == NM_HOTSPOT) {
                    targets.push_back(nm->szTarget ? nm->szTarget : "");
                    return handled;
                }
            }
            return std::nullopt;
        });
        host = windows.create("host", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        view = CreateWindowExW(0, DISPLAYCLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 300, host, nullptr, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        SendMessageW(view, DTM_CLEAR, 0, 0);
        SendMessageW(view, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(
            "<html><body style='background-color: #102030'><table style='color: #FFFFFF'><tr><td align='center'>"
            "<p style='font-size: 0.9em; font-weight: bold'>&#89;&#97;&#114;&#118;&#111;</p>"
            "<p><a href='http://&#121;arvo.example/' target='_blank'>LINKLINKLINK</a><br>v1</p>"
            "</td></tr></table></body></html>"));
        SendMessageW(view, DTM_ENDOFSOURCE, 0, 0);
        PlatformTest_RunUntilIdle();
        platform_test::ClearShellExecutions();
    }
    void TearDown() override
    {
        if (IsWindow(host))
            DestroyWindow(host);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    // A screen point inside the link's text: the second line of ink below the title.
    POINT link_point() const
    {
        int rows_seen = 0;
        int y = 0;
        bool in_row = false;
        for (y = 0; y < 300; ++y) {
            bool ink = false;
            for (int x = 0; x < 240 && !ink; ++x)
                ink = PlatformTest_ScreenPixel(x, y) != RGB(0x10, 0x20, 0x30);
            if (ink && !in_row && ++rows_seen == 2)
                break;
            in_row = ink;
        }
        for (int x = 0; x < 240; ++x)
            if (PlatformTest_ScreenPixel(x, y + 2) != RGB(0x10, 0x20, 0x30))
                return POINT { x + 3, y + 2 };
        return POINT { 0, 0 };
    }

    TestWindows windows;
    HWND host { nullptr };
    HWND view { nullptr };
    std::vector<std::string> targets;
    LRESULT handled { 0 };
};

TEST_F(ControlsHtmlView, DrawsOnTheBodyBackground)
{
    EXPECT_EQ(PlatformTest_ScreenPixel(5, 295), RGB(0x10, 0x20, 0x30));
    int light = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 240; ++x)
            light += PlatformTest_ScreenPixel(x, y) == RGB(255, 255, 255);
    EXPECT_GT(light, 10) << "the title in the table's text colour";
}

TEST_F(ControlsHtmlView, AnUnhandledLinkOpensThroughTheShell)
{
    POINT p = link_point();
    ASSERT_GT(p.y, 0);
    PlatformTest_Tap(p.x, p.y);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "http://yarvo.example/");
    auto calls = platform_test::ShellExecutions();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"http://yarvo.example/");
}

TEST_F(ControlsHtmlView, AHandledLinkStaysWithTheOwner)
{
    handled = 1;
    POINT p = link_point();
    PlatformTest_Tap(p.x, p.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_TRUE(platform_test::ShellExecutions().empty());
}

TEST_F(ControlsHtmlView, TablesLayTheirCellsOutInColumns)
{
    SendMessageW(view, DTM_CLEAR, 0, 0);
    SendMessageW(view, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(
        "<body style='background-color: #FFFFFF'><table width='100%' cellspacing='0' cellpadding='4'><tr>"
        "<td width='50%' bgcolor='#FF0000'>left</td><td width='50%' style='background-color: #0000FF'>right</td>"
        "</tr></table></body>"));
    SendMessageW(view, DTM_ENDOFSOURCE, 0, 0);
    PlatformTest_RunUntilIdle();
    int row = -1;
    for (int y = 0; y < 60 && row < 0; ++y)
        if (PlatformTest_ScreenPixel(5, y) == RGB(255, 0, 0))
            row = y;
    ASSERT_GE(row, 0) << "the first cell's background";
    int middle = row + 2;
    EXPECT_EQ(PlatformTest_ScreenPixel(110, middle), RGB(255, 0, 0));
    EXPECT_EQ(PlatformTest_ScreenPixel(130, middle), RGB(0, 0, 255));
    EXPECT_EQ(PlatformTest_ScreenPixel(234, middle), RGB(0, 0, 255));
    EXPECT_EQ(PlatformTest_ScreenPixel(5, 200), RGB(255, 255, 255)) << "the table ends after its row";
    // Each cell's text is drawn inside it.
    int ink_left = 0, ink_right = 0;
    for (int y = row; y < row + 24; ++y)
        for (int x = 0; x < 240; ++x) {
            COLORREF c = PlatformTest_ScreenPixel(x, y);
            if (c != RGB(255, 0, 0) && c != RGB(0, 0, 255) && c != RGB(255, 255, 255))
                (x < 120 ? ink_left : ink_right) += 1;
        }
    EXPECT_GT(ink_left, 10);
    EXPECT_GT(ink_right, 10);
}

}
