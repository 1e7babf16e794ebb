// Pixel tables for the theme's drawing operations, drawn with a theme whose fields are distinct
// pure colours so that each pixel tells which field painted it.
#include <toolkit/ClassicTheme.h>
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/StaticLabel.h>
#include <toolkit/TerminalTheme.h>
#include <toolkit/Window.h>

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

#include "ToolkitTest.h"

#include <DeviceTest.h>
#include <GdiCanvas.h>

#include <gtest/gtest.h>

#include <common/ScreenDC.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>
#include <map>
#include <string>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kYellow = RGB(255, 200, 0);
constexpr COLORREF kPurple = RGB(160, 0, 160);
constexpr COLORREF kCyan = RGB(0, 200, 200);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);

const std::map<COLORREF, char> kLegend {
    { RGB(255, 255, 255), '.' }, { kRed, 'r' }, { kBlue, 'b' }, { kGreen, 'g' }, { kYellow, 'y' },
    { kPurple, 'p' }, { kCyan, 'c' }, { kGrey, 'x' }, { kBlack, 'k' }, { RGB(0, 64, 0), 'd' },
    { RGB(255, 95, 255), 'G' }, // green inverted, as a focus mark leaves it
};

ColourTriple Triple(COLORREF colour)
{
    return { GetBValue(colour), GetGValue(colour), GetRValue(colour) };
}

ColourPair Flat(COLORREF colour)
{
    return { Triple(colour), Triple(colour) };
}

// Each field an operation reads gets a colour of its own; gradients are flat so that their
// extent shows in the picture (their blend is pinned separately).
class ProbeTheme : public ClassicTheme {
public:
    ProbeTheme()
    {
        WindowBackground = kRed;
        ListBackground = kBlue;
        CornerPictureBackground = kGreen;
        SelectionFill = kYellow;
        RoundedItemFill = kPurple;
        ButtonGradient = Flat(kCyan);
        PanelFill = kBlue;
        PanelLine = kRed;
        PanelGradient = Flat(kGreen);
        TabOutline = kBlack;
        TabFill = kGrey;
        SelectedTabFill = kGrey;
        TabUpperGradient = Flat(kRed);
        TabLowerGradient = Flat(kBlue);
        SelectedTabGradient = Flat(kGreen);
        CheckOutline = kBlack;
        CheckOutlineDisabled = kGrey;
        CheckFill = kYellow;
        CheckMark = kBlue;
        EdgeOuterLight = kRed;
        EdgeInnerLight = kYellow;
        EdgeInnerShadow = kGreen;
        EdgeOuterShadow = kBlue;
        TriangleOutline = kBlack;
        TriangleFill = kGreen;
        HeadingBottomLine = kPurple;
        PulseCoreOutline = kBlack;
        PulseCoreFill = kYellow;
    }
};

class ThemeDrawing : public ToolkitTest {
protected:
    ProbeTheme theme;
};

struct DrawingCase {
    const char* name;
    int width, height;
    std::function<void(Theme&, HDC)> draw;
    std::string expected;
};

std::string Drawn(const DrawingCase& c, Theme& theme)
{
    GdiCanvas canvas(c.width, c.height);
    c.draw(theme, canvas.dc());
    return canvas.art(kLegend);
}

class ThemeDrawingTable : public ThemeDrawing, public ::testing::WithParamInterface<DrawingCase> { };

TEST_P(ThemeDrawingTable, SetsExactlyThesePixels)
{
    const DrawingCase& c = GetParam();
    std::string art = Drawn(c, theme);
    EXPECT_EQ(art, c.expected) << c.name << "\n" << art;
}

// A bitmap of one colour, for the corner picture.
HBITMAP SolidBitmap(int width, int height, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all { 0, 0, width, height };
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

void WithCornerPicture(Theme& theme, HDC dc, bool hasCornerPicture)
{
    HBITMAP bitmap = SolidBitmap(2, 2, kPurple);
    theme.HasCornerPicture = hasCornerPicture;
    theme.DrawListBackground(dc, { 0, 0, 6, 4 }, true, bitmap);
    DeleteObject(bitmap);
}

const DrawingCase kDrawingCases[] = {
    { "fill_background", 6, 4, [](Theme& t, HDC dc) { t.FillBackground(dc, { 1, 1, 5, 3 }); },
        Picture({ "......",
                  ".rrrr.",
                  ".rrrr.",
                  "......" }) },
    { "list_background_plain_or_window", 8, 2, [](Theme& t, HDC dc) {
        t.DrawListBackground(dc, { 0, 0, 4, 2 }, false, nullptr);
        t.DrawListBackground(dc, { 4, 0, 8, 2 }, true, nullptr); },
        Picture({ "bbbbrrrr",
                  "bbbbrrrr" }) },
    { "list_background_corner_picture", 6, 4, [](Theme& t, HDC dc) { WithCornerPicture(t, dc, true); },
        Picture({ "gggggg",
                  "gggggg",
                  "ggggpp",
                  "ggggpp" }) },
    { "list_background_ignores_picture_without_corner", 6, 4, [](Theme& t, HDC dc) { WithCornerPicture(t, dc, false); },
        Picture({ "rrrrrr",
                  "rrrrrr",
                  "rrrrrr",
                  "rrrrrr" }) },
    { "view_background_is_the_list_background", 4, 2, [](Theme& t, HDC dc) { t.DrawViewBackground(dc, { 0, 0, 4, 2 }); },
        Picture({ "bbbb",
                  "bbbb" }) },
    { "selection_only_when_selected_and_focused", 18, 4, [](Theme& t, HDC dc) {
        t.DrawSelection(dc, { 0, 0, 6, 4 }, true, true, 0);
        t.DrawSelection(dc, { 6, 0, 12, 4 }, true, false, 0);
        t.DrawSelection(dc, { 12, 0, 18, 4 }, false, true, 0); },
        Picture({ "..................",
                  ".yyyy.............",
                  ".yyyy.............",
                  ".................." }) },
    { "item_background", 12, 4, [](Theme& t, HDC dc) {
        t.DrawItemBackground(dc, { 0, 0, 6, 4 }, true, true);
        t.DrawItemBackground(dc, { 6, 0, 12, 4 }, false, true); },
        Picture({ "............",
                  ".yyyy.......",
                  ".yyyy.......",
                  "............" }) },
    { "separated_item_background", 12, 5, [](Theme& t, HDC dc) {
        t.DrawSeparatedItemBackground(dc, { 0, 0, 6, 5 }, true, true, 0);
        t.DrawSeparatedItemBackground(dc, { 6, 0, 12, 5 }, true, false, 0); },
        Picture({ "............",
                  ".yyyy.......",
                  ".yyyy.......",
                  "............",
                  "yyyyyyyyyyyy" }) },
    { "rounded_item", 24, 16, [](Theme& t, HDC dc) { t.DrawRoundedItem(dc, { 0, 0, 24, 16 }, false, false); },
        Picture({ "........................",
                  "........................",
                  "........................",
                  "......pppppppppppp......",
                  "....pppppppppppppppp....",
                  "....pppppppppppppppp....",
                  "...pppppppppppppppppp...",
                  "...pppppppppppppppppp...",
                  "...pppppppppppppppppp...",
                  "...pppppppppppppppppp...",
                  "...pppppppppppppppppp...",
                  "....pppppppppppppppp....",
                  "....pppppppppppppppp....",
                  "......pppppppppppp......",
                  "........................",
                  "........................" }) },
    { "button_face", 6, 4, [](Theme& t, HDC dc) { t.DrawButtonFace(dc, { 1, 1, 5, 3 }); },
        Picture({ "......",
                  ".cccc.",
                  ".cccc.",
                  "......" }) },
    { "panel_body", 3, 14, [](Theme& t, HDC dc) { t.DrawPanelBody(dc, { 0, 0, 3, 14 }); },
        Picture({ "bbb",
                  "rrr",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "bbb",
                  "bbb",
                  "bbb" }) },
    { "panel", 3, 14, [](Theme& t, HDC dc) { t.DrawPanel(dc, { 0, 0, 3, 14 }); },
        Picture({ "bbb",
                  "rrr",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "bbb",
                  "bbb",
                  "bbb" }) },
    { "tab_strip_background", 3, 14, [](Theme& t, HDC dc) { t.DrawTabStripBackground(dc, { 0, 0, 3, 14 }); },
        Picture({ "bbb",
                  "rrr",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "ggg",
                  "bbb",
                  "bbb",
                  "bbb" }) },
    { "tab", 14, 12, [](Theme& t, HDC dc) { t.DrawTab(dc, { 1, 0, 13, 11 }, false, false, 2); },
        Picture({ "..............",
                  "..............",
                  "..............",
                  "..xkkkkkkkkk..",
                  ".xkxxxxxxxxxk.",
                  ".kxrrrrrrrrrxk",
                  ".kxrrrrrrrrrxk",
                  ".kxrrrrrrrrrxk",
                  ".kxbbbbbbbbbxk",
                  ".kxbbbbbbbbbxk",
                  ".kxbbbbbbbbbxk",
                  ".kkkkkkkkkkkkk" }) },
    { "tab_selected", 14, 12, [](Theme& t, HDC dc) { t.DrawTab(dc, { 1, 0, 13, 11 }, true, false, 2); },
        Picture({ "..............",
                  "..............",
                  "..............",
                  "..xkkkkkkkkk..",
                  ".xkxxxxxxxxxk.",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk",
                  ".kxgggggggggxk" }) },
    { "tab_selected_and_focused", 14, 12, [](Theme& t, HDC dc) { t.DrawTab(dc, { 1, 0, 13, 11 }, true, true, 2); },
        Picture({ "..............",
                  "..............",
                  "..............",
                  "..xkkkkkkkkk..",
                  ".xkxxxxxxxxxk.",
                  ".kxGgGgGgGgGxk",
                  ".kxgggggggggxk",
                  ".kxGgggggggGxk",
                  ".kxgggggggggxk",
                  ".kxGgggggggGxk",
                  ".kxgGgGgGgGgxk",
                  ".kxgggggggggxk" }) },
    { "check_box", 10, 10, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 10, 10 }, u"", true, false, false); },
        Picture({ "..........",
                  ".kkkkkkkk.",
                  ".kyyyyyyk.",
                  ".kyyyyyyk.",
                  ".kyyyyyyk.",
                  ".kyyyyyyk.",
                  ".kyyyyyyk.",
                  ".kyyyyyyk.",
                  ".kkkkkkkk.",
                  ".........." }) },
    { "check_box_checked", 10, 10, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 10, 10 }, u"", true, true, false); },
        Picture({ "..........",
                  ".kkkkkkkk.",
                  ".kyyyyyyk.",
                  ".kybbybbk.",
                  ".kybbbbbk.",
                  ".kyybbbyk.",
                  ".kyybbbyk.",
                  ".kyyyyyyk.",
                  ".kkkkkkkk.",
                  ".........." }) },
    { "check_box_disabled_shows_no_mark", 10, 10, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 10, 10 }, u"", false, true, false); },
        Picture({ "..........",
                  ".xxxxxxxx.",
                  ".xyyyyyyx.",
                  ".xyyyyyyx.",
                  ".xyyyyyyx.",
                  ".xyyyyyyx.",
                  ".xyyyyyyx.",
                  ".xyyyyyyx.",
                  ".xxxxxxxx.",
                  ".........." }) },
    { "radio", 10, 10, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 10, 10 }, u"", true, false, true); },
        Picture({ "..........",
                  "...kkk....",
                  "..kyyyk...",
                  ".kyyyyyk..",
                  ".kyyyyyk..",
                  ".kyyyyyk..",
                  "..kyyyk...",
                  "...kkk....",
                  "..........",
                  ".........." }) },
    { "radio_selected", 10, 10, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 10, 10 }, u"", true, true, true); },
        Picture({ "..........",
                  "...kkk....",
                  "..kyyyk...",
                  ".kybbbyk..",
                  ".kybbbyk..",
                  ".kybbbyk..",
                  "..kyyyk...",
                  "...kkk....",
                  "..........",
                  ".........." }) },
    { "radio_large_selected", 17, 17, [](Theme& t, HDC dc) { t.DrawCheckBox(dc, { 0, 0, 17, 17 }, u"", true, true, true); },
        Picture({ ".................",
                  "......kkkkk......",
                  "....kkyyyyykk....",
                  "...kyyyyyyyyyk...",
                  "..kyyyyyyyyyyyk..",
                  "..kyyyybbbyyyyk..",
                  ".kyyyybbbbbyyyyk.",
                  ".kyyybbbbbbbyyyk.",
                  ".kyyybbbbbbbyyyk.",
                  ".kyyybbbbbbbyyyk.",
                  ".kyyyybbbbbyyyyk.",
                  "..kyyyybbbyyyyk..",
                  "..kyyyyyyyyyyyk..",
                  "...kyyyyyyyyyk...",
                  "....kkyyyyykk....",
                  "......kkkkk......",
                  "................." }) },
    { "edge_raised", 6, 6, [](Theme& t, HDC dc) { RECT r { 0, 0, 6, 6 }; t.DrawEdge(dc, &r, 5, 15); },
        Picture({ "rrrrrb",
                  "ryyygb",
                  "ry..gb",
                  "ry..gb",
                  "rggggb",
                  "bbbbbb" }) },
    { "edge_sunken", 6, 6, [](Theme& t, HDC dc) { RECT r { 0, 0, 6, 6 }; t.DrawEdge(dc, &r, 10, 15); },
        Picture({ "bbbbbr",
                  "bgggyr",
                  "bg..yr",
                  "bg..yr",
                  "byyyyr",
                  "rrrrrr" }) },
    { "edge_outer_bottom_only", 6, 6, [](Theme& t, HDC dc) { RECT r { 0, 0, 6, 6 }; t.DrawEdge(dc, &r, 1, 8); },
        Picture({ "......",
                  "......",
                  "......",
                  "......",
                  "......",
                  "bbbbbb" }) },
    { "drop_triangle", 8, 8, [](Theme& t, HDC dc) { t.DrawDropTriangle(dc, { 0, 0, 8, 8 }); },
        Picture({ "........",
                  "........",
                  "........",
                  "kkkkkk..",
                  "kgg.k...",
                  ".k.k....",
                  "..k.....",
                  "........" }) },
    { "arrow_up", 8, 8, [](Theme& t, HDC dc) { t.DrawArrow(dc, { 0, 0, 8, 8 }, 0, kRed); },
        Picture({ "........",
                  "........",
                  "........",
                  "....r...",
                  "...rrr..",
                  "..rr.rr.",
                  "..r...r.",
                  "........" }) },
    { "arrow_down", 8, 8, [](Theme& t, HDC dc) { t.DrawArrow(dc, { 0, 0, 8, 8 }, 1, kRed); },
        Picture({ "........",
                  "........",
                  "........",
                  "..r...r.",
                  "..rr.rr.",
                  "...rrr..",
                  "....r...",
                  "........" }) },
    { "arrow_left", 8, 8, [](Theme& t, HDC dc) { t.DrawArrow(dc, { 0, 0, 8, 8 }, 2, kRed); },
        Picture({ "........",
                  "........",
                  ".....rr.",
                  "....rr..",
                  "...rr...",
                  "....rr..",
                  ".....rr.",
                  "........" }) },
    { "arrow_right", 8, 8, [](Theme& t, HDC dc) { t.DrawArrow(dc, { 0, 0, 8, 8 }, 3, kRed); },
        Picture({ "........",
                  "........",
                  "...rr...",
                  "....rr..",
                  ".....rr.",
                  "....rr..",
                  "...rr...",
                  "........" }) },
    { "arrow_any_other_points_down", 8, 8, [](Theme& t, HDC dc) { t.DrawArrow(dc, { 0, 0, 8, 8 }, 7, kRed); },
        Picture({ "........",
                  "........",
                  "........",
                  "..r...r.",
                  "..rr.rr.",
                  "...rrr..",
                  "....r...",
                  "........" }) },
    { "terminal_grid", 20, 12, [](Theme&, HDC dc) { TerminalTheme().DrawViewBackground(dc, { 0, 0, 20, 12 }); },
        Picture({ "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "dddddddddddddddddddd",
                  "kkkkkkkkkdkkkkkkkkdk",
                  "kkkkkkkkkdkkkkkkkkdk" }) },
    { "terminal_grid_narrow_is_plain", 9, 12, [](Theme&, HDC dc) { TerminalTheme().DrawViewBackground(dc, { 0, 0, 9, 12 }); },
        Picture({ "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk",
                  "kkkkkkkkk" }) },
};

INSTANTIATE_TEST_SUITE_P(Table, ThemeDrawingTable, ::testing::ValuesIn(kDrawingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}

namespace {

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
        std::to_string(r.bottom);
}

TEST_F(ThemeDrawing, RowAndCaptionRectsFollowTheLineHeight)
{
    int quarter = GetLineHeight() / 4;
    ASSERT_GT(quarter, 0);
    RECT out {};
    EXPECT_EQ(Str(*theme.ItemContentRect(&out, { 0, 10, 100, 50 })),
              Str({ quarter, 10 + quarter, 100 - quarter, 50 - quarter + 1 }));
    EXPECT_EQ(Str(*theme.CaptionRect(&out, { 0, 0, 100, 20 })), "4,4,96,19");
    EXPECT_EQ(Str(*theme.CaptionRect(&out, { 10, 10, 50, 14 })), "10,10,50,13");
}

TEST_F(ThemeDrawing, TabsFollowTheSizeSettingAndDensity)
{
    struct Case {
        int dpi, setting, height, marginTop;
    };
    const Case cases[] = {
        { 96, 1, 26, 3 }, { 96, 2, 31, 3 }, { 96, 3, 21, 3 }, { 96, 0, 21, 3 },
        { 192, 1, 52, 6 }, { 192, 2, 62, 6 }, { 192, 3, 42, 6 },
    };
    for (const Case& c : cases) {
        testdevice::ScreenScope screen(c.dpi == 96 ? 240 : 480, c.dpi == 96 ? 320 : 640, c.dpi, u"PocketPC");
        ResetFonts();
        ASSERT_LT(GetLineHeight() + 4, c.height) << "the line height would decide";
        QV_SetSettingLong("Display/TabSize", c.setting);
        EXPECT_EQ(theme.TabHeight(), c.height) << c.dpi << " dpi, size " << c.setting;
        RECT margins {};
        EXPECT_EQ(Str(*theme.TabMargins(&margins)), Str({ 0, c.marginTop, 0, 0 }));
    }
    ResetFonts();
}

TEST_F(ThemeDrawing, LargeFontsMakeTabsTallerThanTheSetting)
{
    QV_SetSettingLong("Core/Display/Font/Size", 2);
    QV_SetSettingLong("Display/TabSize", 3);
    testdevice::ScreenScope screen(240, 320, 96, u"PocketPC");
    ResetFonts();
    // The smallest tab (21 px at 96 DPI) must still hold a line of the largest font.
    EXPECT_GE(theme.TabHeight(), GetLineHeight() + 4);
    EXPECT_GE(theme.TabHeight(), 21);
}

TEST_F(ThemeDrawing, GradientsRunFromTheTopColourDown)
{
    GdiCanvas packed(2, 9);
    theme.FillGradientRgb(packed.dc(), { 0, 0, 2, 9 }, 0xFF0000, 0x0000FF);
    EXPECT_EQ(packed.at(0, 0), RGB(255, 0, 0)) << "0x00RRGGBB: red in the high byte";
    EXPECT_GT(GetBValue(packed.at(1, 8)), 200);
    EXPECT_LT(GetRValue(packed.at(1, 8)), 56);
    EXPECT_NEAR(GetRValue(packed.at(0, 4)), 128, 20);
    EXPECT_NEAR(GetBValue(packed.at(0, 4)), 128, 20);

    GdiCanvas colours(2, 9);
    theme.FillGradient(colours.dc(), { 0, 0, 2, 9 }, RGB(255, 0, 0), RGB(0, 0, 255));
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(colours.at(0, y), packed.at(0, y)) << "row " << y;
}

TEST_F(ThemeDrawing, HeadingRowsAlternateAndFadeToTheEndColour)
{
    theme.HeadingStartEven = Triple(kRed);
    theme.HeadingStartOdd = Triple(kBlue);
    theme.HeadingEnd = Triple(kBlack);
    theme.HeadingBottomLine = kPurple;
    GdiCanvas canvas(2, 10);
    theme.DrawHeading(canvas.dc(), { 0, 1, 2, 10 });
    const COLORREF rows[] = {
        RGB(255, 255, 255), // above the rect
        // Odd rows start from the odd colour whatever the rect's top.
        RGB(0, 0, 255), RGB(223, 0, 0), RGB(0, 0, 191), RGB(159, 0, 0), RGB(0, 0, 127), RGB(95, 0, 0), RGB(0, 0, 63),
        RGB(31, 0, 0), kPurple,
    };
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(canvas.at(1, y), rows[y]) << "row " << y;
}

TEST_F(ThemeDrawing, BusyPulseGrowsOverEightPhasesOf150Ms)
{
    theme.PulseBlend = { Triple(kRed), Triple(kBlue) };
    SYSTEMTIME start { 2026, 1, 4, 1, 12, 0, 0, 0 };
    platform::simulator::SetClock(start, false);
    struct Case {
        DWORD tick;
        COLORREF ring; // at (11, 20), inside the circle from phase 4 on
        COLORREF edge; // at (1, 20), inside only at phase 7
    };
    const Case cases[] = {
        { 0, RGB(255, 255, 255), RGB(255, 255, 255) },
        { 600, RGB(127, 0, 127), RGB(255, 255, 255) },
        { 1050, RGB(31, 0, 223), RGB(31, 0, 223) },
        { 1200, RGB(255, 255, 255), RGB(255, 255, 255) }, // phase 8 is phase 0 again
    };
    for (const Case& c : cases) {
        platform::simulator::SetTickCount(c.tick);
        GdiCanvas canvas(40, 40);
        theme.DrawBusyPulse(canvas.dc(), { 0, 0, 40, 40 });
        EXPECT_EQ(canvas.at(11, 20), c.ring) << c.tick;
        EXPECT_EQ(canvas.at(3, 20), c.edge) << c.tick;
        EXPECT_EQ(canvas.at(20, 20), kYellow) << "the centre dot";
        EXPECT_EQ(canvas.at(15, 20), kBlack) << "its outline, 5 px from the centre";
        EXPECT_NE(canvas.at(14, 20), kBlack);
    }
    platform::simulator::UseHostClock();
}

}

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

// Whether the pixel is the colour blended at least half over white, as text edges are.
bool Tinted(COLORREF pixel, COLORREF colour)
{
    if (pixel == kWhite)
        return false;
    double coverage = -1;
    const int channels[3][2] = { { GetRValue(pixel), GetRValue(colour) }, { GetGValue(pixel), GetGValue(colour) },
                                 { GetBValue(pixel), GetBValue(colour) } };
    for (const auto& [drawn, ink] : channels) {
        if (ink == 255) {
            if (drawn < 230)
                return false;
            continue;
        }
        double a = (255.0 - drawn) / (255.0 - ink);
        if (coverage >= 0 && std::abs(a - coverage) > 0.2)
            return false;
        coverage = coverage < 0 ? a : coverage;
    }
    return coverage >= 0.5;
}

int CountTinted(const GdiCanvas& canvas, COLORREF colour, int width, int height)
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            n += Tinted(canvas.at(x, y), colour) ? 1 : 0;
    return n;
}

// Every pixel, for comparing two drawings.
std::string Pixels(const GdiCanvas& canvas, int width, int height)
{
    std::string out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out += std::to_string(canvas.at(x, y)) + (x + 1 == width ? "\n" : " ");
    return out;
}

TEST_F(ThemeDrawing, RowTextStartsHalfARowInAndCaptionsAreCentred)
{
    theme.RowText = kBlue;
    theme.CaptionText = kGreen;
    GdiCanvas row(160, 30);
    theme.DrawItemText(row.dc(), { 0, 0, 160, 30 }, u"Hello");
    RECT content {};
    theme.ItemContentRect(&content, { 0, 0, 160, 30 });
    int textLeft = content.left + (content.bottom - content.top) / 2;
    RECT ink = row.ink_bounds(kWhite);
    EXPECT_GE(ink.left, textLeft);
    EXPECT_LE(ink.left, textLeft + 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, (content.top + content.bottom) / 2, 3) << "centred on the row";
    EXPECT_GT(row.count(kBlue), 0);

    GdiCanvas caption(160, 30);
    theme.DrawCenteredText(caption.dc(), { 0, 0, 160, 30 }, u"Hello");
    ink = caption.ink_bounds(kWhite);
    EXPECT_NEAR(ink.left + ink.right, 160, 4);
    EXPECT_GT(caption.count(kGreen), 0);
}

TEST_F(ThemeDrawing, CheckBoxLabelSitsBesideTheBoxInTheStateColour)
{
    theme.CheckText = kBlue;
    theme.CheckTextDisabled = kGreen;
    for (bool enabled : { true, false }) {
        GdiCanvas canvas(120, 18);
        theme.DrawCheckBox(canvas.dc(), { 0, 0, 120, 18 }, u"Agree", enabled, false, false);
        RECT label = canvas.ink_bounds(kWhite, { 18, 0, 120, 18 });
        EXPECT_GE(label.left, 4 * 18 / 3);
        EXPECT_NEAR((label.top + label.bottom) / 2, 9, 3);
        EXPECT_GT(canvas.count(enabled ? kBlue : kGreen), 0);
        EXPECT_EQ(canvas.count(enabled ? kGreen : kBlue), 0);
    }
}

class ScrollingLabel : public ThemeDrawing {
protected:
    std::string Draw(const RECT& rect, const char16_t* text, int offset, bool withLine, bool* scrolls = nullptr)
    {
        GdiCanvas canvas(rect.right, rect.bottom);
        bool result = theme.DrawScrollingLabel(canvas.dc(), rect, text, offset, withLine);
        if (scrolls)
            *scrolls = result;
        last = canvas.ink_bounds(kWhite);
        line = canvas.at(rect.right - 1, rect.bottom / 2);
        return Pixels(canvas, rect.right, rect.bottom);
    }
    RECT last {};
    COLORREF line {};
};

TEST_F(ScrollingLabel, ShortTextSitsInAFrameOfItsOwnWidth)
{
    theme.ScrollingLabelFrame = kPurple;
    bool scrolls = true;
    std::string still = Draw({ 0, 0, 200, 20 }, u"Hi", 0, false, &scrolls);
    EXPECT_FALSE(scrolls);
    EXPECT_LT(last.right, 60) << "the frame ends after the text";
    EXPECT_EQ(Draw({ 0, 0, 200, 20 }, u"Hi", 37, false), still) << "the offset does not matter";
    Draw({ 0, 0, 200, 20 }, u"Hi", 0, true);
    EXPECT_EQ(line, kPurple) << "the line runs on to the right edge";
}

TEST_F(ScrollingLabel, LongTextScrollsAndComesRound)
{
    const char16_t* text = u"A status text far too long for the label";
    bool scrolls = false;
    std::string start = Draw({ 0, 0, 80, 20 }, text, 0, false, &scrolls);
    EXPECT_TRUE(scrolls);
    std::string moved = Draw({ 0, 0, 80, 20 }, text, 5, false);
    EXPECT_NE(moved, start);

    ScreenDC screen;
    HGDIOBJ previous = SelectObject(screen.Handle(), GetNormalFont()->Handle());
    RECT measured {};
    DrawTextW(screen.Handle(), text, -1, &measured, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SelectObject(screen.Handle(), previous);
    int period = measured.right + GetLogPixelsY() / 6;
    EXPECT_EQ(Draw({ 0, 0, 80, 20 }, text, period, false), start);
    EXPECT_EQ(Draw({ 0, 0, 80, 20 }, text, period + 5, false), moved);
}

// Contacts with privileges and roles, and the width of what is drawn.
class ContactBadges : public ThemeDrawing {
protected:
    int Draw(const ContactData* contact, const int32_t* role)
    {
        canvas = std::make_unique<GdiCanvas>(200, 16);
        return theme.DrawContactBadges(canvas->dc(), { 0, 0, 200, 16 }, contact, role);
    }
    std::unique_ptr<GdiCanvas> canvas;
};

TEST_F(ContactBadges, NothingToShowDrawsNothing)
{
    EXPECT_EQ(Draw(nullptr, nullptr), 0);
    EXPECT_EQ(Str(canvas->ink_bounds(kWhite)), "0,0,0,0");
    ContactData plain {};
    int32_t member = 16;
    EXPECT_EQ(Draw(&plain, &member), 0);
    EXPECT_EQ(Str(canvas->ink_bounds(kWhite)), "0,0,0,0");
}

TEST_F(ContactBadges, LabelsSitRightAlignedInTextOrder)
{
    theme.AdminLabel = kRed;
    theme.LinkText = kBlue;
    theme.Text = kGreen;
    ContactData contact {};
    contact.privileges = 0x1000;
    int32_t admin = 1;
    int width = Draw(&contact, &admin);
    RECT ink = canvas->ink_bounds(kWhite);
    EXPECT_GT(width, 0);
    EXPECT_NEAR(ink.left, 200 - width, 2);
    EXPECT_GE(ink.right, 196);
    // "admin" sorts first, so it is rightmost; the separator lies between.
    RECT admins = canvas->ink_bounds(kWhite, { 200 - width / 3, 0, 200, 16 });
    EXPECT_GT(admins.right, 0);
    int redRight = 0, blueRight = 0, greenLeft = 200;
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 16; ++y) {
            COLORREF c = canvas->at(x, y);
            redRight = Tinted(c, kRed) ? x : redRight;
            blueRight = Tinted(c, kBlue) ? x : blueRight;
            greenLeft = Tinted(c, kGreen) ? std::min(greenLeft, x) : greenLeft;
        }
    }
    EXPECT_GT(redRight, greenLeft);
    EXPECT_GT(greenLeft, blueRight);
}

TEST_F(ContactBadges, PestOnlyForStaffAndVipViewers)
{
    theme.PestLabel = kPurple;
    ContactData contact {};
    contact.privileges = 0x40000;
    struct Case {
        const char* own;
        bool shown;
    };
    const Case cases[] = { { "", false }, { "2048", false }, { "4096", true }, { "2097152", true } };
    for (const Case& c : cases) {
        QV_SetVariantString("my_profile/privileges", c.own);
        EXPECT_EQ(Draw(&contact, nullptr) > 0, c.shown) << c.own;
        EXPECT_EQ(CountTinted(*canvas, kPurple, 200, 16) > 0, c.shown) << c.own;
    }
}

TEST_F(ContactBadges, RolesAndBlockAreDimmedOrColoured)
{
    theme.AdminLabel = kRed;
    theme.ModLabel = kGreen;
    theme.DimText = kGrey;
    struct Case {
        int32_t role;
        int32_t blocked;
        COLORREF colour;
    };
    const Case cases[] = { { 1, 0, kRed }, { 2, 0, kGreen }, { 4, 0, kGrey }, { 8, 0, kGrey }, { 0, 1, kGrey } };
    for (const Case& c : cases) {
        ContactData contact {};
        contact.blocked = c.blocked;
        EXPECT_GT(Draw(&contact, &c.role), 0) << c.role;
        EXPECT_GT(CountTinted(*canvas, c.colour, 200, 16), 0) << c.role;
    }
}

}

namespace {

// The ink of a row's text drawn at the screen density in force.
struct Rendering {
    RECT ink {};
    std::vector<COLORREF> pixels;
    int width { 0 };
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Rendering RenderRowText(Theme& theme, int width, int height)
{
    ResetFonts();
    GdiCanvas canvas(width, height);
    theme.DrawItemText(canvas.dc(), { 0, 0, width, height }, u"Crisp Hello");
    Rendering out;
    out.ink = canvas.ink_bounds(RGB(255, 255, 255));
    out.width = width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(canvas.at(x, y));
    return out;
}

// The share of 2x2 blocks inside the ink whose four pixels are not all alike, for the block grid
// that makes it smallest: 0 for a picture enlarged by pixel doubling.
double UnevenBlockShare(const Rendering& r)
{
    double lowest = 1;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            int blocks = 0;
            int uneven = 0;
            for (int y = r.ink.top + dy; y + 1 < r.ink.bottom; y += 2) {
                for (int x = r.ink.left + dx; x + 1 < r.ink.right; x += 2) {
                    COLORREF a = r.at(x, y);
                    bool alike = r.at(x + 1, y) == a && r.at(x, y + 1) == a && r.at(x + 1, y + 1) == a;
                    ++blocks;
                    uneven += alike ? 0 : 1;
                }
            }
            lowest = std::min(lowest, blocks ? static_cast<double>(uneven) / blocks : 0.0);
        }
    }
    return lowest;
}

TEST_F(ThemeDrawing, TextIsDrawnAtTheScreenDensityNotEnlarged)
{
    theme.RowText = kBlack;
    Rendering small;
    Rendering large;
    {
        testdevice::ScreenScope screen(240, 320, 96, u"PocketPC");
        small = RenderRowText(theme, 240, 40);
    }
    {
        testdevice::ScreenScope screen(480, 640, 192, u"PocketPC");
        large = RenderRowText(theme, 480, 80);
    }
    ResetFonts();
    double ratio = static_cast<double>(large.ink.bottom - large.ink.top) / (small.ink.bottom - small.ink.top);
    EXPECT_NEAR(ratio, 2.0, 0.3);
    double widthRatio = static_cast<double>(large.ink.right - large.ink.left) / (small.ink.right - small.ink.left);
    EXPECT_NEAR(widthRatio, 2.0, 0.3);
    EXPECT_GT(UnevenBlockShare(large), 0.2) << "glyphs rendered at 192 DPI, not doubled pixels";
}

// A label of the platform as the screen shows it, at the density of the screen in force: the
// screen's pixels over its whole rectangle, and the ink that differs from its background.
Rendering ShowLabel(int width, int height, int dpi)
{
    testdevice::ScreenScope screen(width, height, dpi, u"PocketPC");
    // A bar left by an earlier test would cover the top of the screen.
    platform_test::ResetShell();
    ResetFonts();
    Rendering out;
    {
        Window host(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
        StaticLabel label(host.hwnd(), u"Crisp Hello");
        const int labelHeight = GetLineHeight() * 2;
        MoveWindow(label.hwnd(), 0, 0, width, labelHeight, TRUE);
        UpdateWindow(host.hwnd());
        PlatformTest_RunUntilIdle();
        out.width = width;
        for (int y = 0; y < labelHeight; ++y)
            for (int x = 0; x < width; ++x)
                out.pixels.push_back(PlatformTest_ScreenPixel(x, y));
        // The text ends long before the label does.
        const COLORREF background = out.at(width - 1, labelHeight - 1);
        out.ink = { width, labelHeight, 0, 0 };
        for (int y = 0; y < labelHeight; ++y)
            for (int x = 0; x < width; ++x)
                if (out.at(x, y) != background) {
                    out.ink.left = std::min<LONG>(out.ink.left, x);
                    out.ink.top = std::min<LONG>(out.ink.top, y);
                    out.ink.right = std::max<LONG>(out.ink.right, x + 1);
                    out.ink.bottom = std::max<LONG>(out.ink.bottom, y + 1);
                }
    }
    ResetFonts();
    return out;
}

class CrispText : public ToolkitTest { };

TEST_F(CrispText, TheSameLabelAtTwiceTheDensityHasTwiceTheInkDrawnAnew)
{
    const Rendering small = ShowLabel(240, 320, 96);
    const Rendering large = ShowLabel(480, 640, 192);
    ASSERT_LT(small.ink.top, small.ink.bottom) << "no ink at 96 DPI";
    ASSERT_LT(large.ink.top, large.ink.bottom) << "no ink at 192 DPI";
    const double heightRatio = static_cast<double>(large.ink.bottom - large.ink.top) / (small.ink.bottom - small.ink.top);
    EXPECT_NEAR(heightRatio, 2.0, 0.3);
    const double widthRatio = static_cast<double>(large.ink.right - large.ink.left) / (small.ink.right - small.ink.left);
    EXPECT_NEAR(widthRatio, 2.0, 0.3);
    EXPECT_GT(UnevenBlockShare(large), 0.2) << "glyphs rendered at 192 DPI, not doubled pixels";
    // The smaller one doubled pixel for pixel, laid on the larger one's ink, differs from it.
    int differing = 0;
    int compared = 0;
    for (int y = large.ink.top; y < large.ink.bottom; ++y) {
        for (int x = large.ink.left; x < large.ink.right; ++x) {
            const int sx = small.ink.left + (x - large.ink.left) / 2;
            const int sy = small.ink.top + (y - large.ink.top) / 2;
            if (sx >= small.ink.right || sy >= small.ink.bottom)
                continue;
            ++compared;
            differing += small.at(sx, sy) != large.at(x, y) ? 1 : 0;
        }
    }
    ASSERT_GT(compared, 0);
    EXPECT_GT(static_cast<double>(differing) / compared, 0.1);
}

}
