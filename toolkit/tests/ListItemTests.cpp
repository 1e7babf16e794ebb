// The row metrics the lists share, measured on the screen's fonts: a plain row's height, the
// height of rows of one or two small lines, the text row's icon size, and where DrawItemLines
// puts its lines and its icon, found from the pixels it sets.
#include "SolidIcon.h"
#include "ToolkitTest.h"

#include <toolkit/FontCache.h>
#include <toolkit/ListItem.h>
#include <toolkit/TextItem.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <DeviceTest.h>
#include <GdiCanvas.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kTitle = RGB(255, 0, 0);
constexpr COLORREF kDetail = RGB(0, 0, 255);
constexpr COLORREF kIcon = RGB(0, 200, 0);

// A screen and font size, and what the rows measure on it.
struct MetricsCase {
    const char* name;
    int dpi;
    int fontSize; // the setting "Core/Display/Font/Size"
    int smallLine;
    int oneLineRow;
    int twoLineRow;
    int textRowIcon;
    // The icon DrawItemLines chooses for a block of one and of three lines.
    int oneLineIcon;
    int threeLineIcon;
};

// The smallest rectangle holding the pixels a predicate picks; empty when none.
template <class Pick>
RECT Bounds(const GdiCanvas& canvas, int width, int height, Pick pick)
{
    RECT bounds { width, height, 0, 0 };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!pick(canvas.at(x, y)))
                continue;
            bounds.left = std::min(bounds.left, static_cast<LONG>(x));
            bounds.top = std::min(bounds.top, static_cast<LONG>(y));
            bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
            bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
        }
    }
    return bounds.right > bounds.left ? bounds : RECT {};
}

// Pixels of the title's red, the detail's blue (smoothed against the white ground) and the icon.
bool IsTitle(COLORREF c) { return GetRValue(c) > GetBValue(c) && GetRValue(c) > GetGValue(c); }
bool IsDetail(COLORREF c) { return GetBValue(c) > GetRValue(c) && GetBValue(c) > GetGValue(c); }
bool IsIcon(COLORREF c) { return c == kIcon; }

class ListItemMetrics : public ToolkitTest, public ::testing::WithParamInterface<MetricsCase> { };

TEST_P(ListItemMetrics, RowsMeasureAndLayTheirLinesOutOnTheScreensFonts)
{
    const MetricsCase& test = GetParam();
    testdevice::ScreenScope screen(240, 320, test.dpi, u"PocketPC");
    QV_SetSettingLong("Core/Display/Font/Size", test.fontSize);
    ResetFonts();
    const int line = GetSmallLineHeight();
    EXPECT_EQ(line, test.smallLine);
    EXPECT_EQ(ListItem().Height(), 20) << "a plain row";
    EXPECT_EQ(ItemHeightForLines(1), test.oneLineRow);
    EXPECT_EQ(ItemHeightForLines(2), test.twoLineRow);
    TextItem text(nullptr, u"Anna", u"");
    EXPECT_EQ(text.Height(), test.twoLineRow) << "an empty second line still takes its place";
    EXPECT_EQ(text.IconSize(), test.textRowIcon);

    Theme& theme = *GetThemeManager()->CurrentTheme();
    theme.RowTitleText = kTitle;
    theme.RowDetailText = kDetail;
    // Rows of one, two and three lines, each as high as the lists make them, with an icon of the
    // text row's size or one chosen from the block's height.
    struct Layout {
        int lines;
        int rowHeight;
        int iconSize; // 0: chosen by the drawing
        int shown;
    };
    // Two lines in a taller row are indented by the row's own height.
    const Layout layouts[] = { { 1, ItemHeightForLines(1), 0, test.oneLineIcon },
                               { 2, ItemHeightForLines(2), test.textRowIcon, test.textRowIcon },
                               { 2, ItemHeightForLines(3), test.textRowIcon, test.textRowIcon },
                               { 3, ItemHeightForLines(3), 0, test.threeLineIcon } };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.lines) + " lines in " + std::to_string(layout.rowHeight) + " pixels");
        // Away from the canvas's edges: a large icon may start left of the row.
        const int left = 20, top = 10;
        const int width = 260, height = top + layout.rowHeight + 20;
        GdiCanvas canvas(width, height);
        const int block = layout.lines * line;
        const int shown = layout.shown;
        // Drawn at the size the row chooses, whatever its own.
        HICON icon = SolidIcon(16, kIcon);
        const WCHAR* texts[] = { u"Hilda", u"Hiking", u"Home" };
        DrawItemLines(canvas.dc(), RECT { left, top, width, top + layout.rowHeight }, layout.lines, texts, icon,
                      layout.iconSize);
        DestroyIcon(icon);

        // The block of lines, centred on the row.
        const int grow = (block - layout.rowHeight) / 2;
        const int blockTop = top - grow, blockBottom = top + layout.rowHeight + grow;
        const int band = (blockBottom - blockTop) / layout.lines;
        const int indent = left + (layout.lines == 2 ? layout.rowHeight : ItemHeightForLines(2));
        const RECT iconInk = Bounds(canvas, width, height, IsIcon);
        const int iconLeft = left + (ItemHeightForLines(2) - shown) / 2, iconTop = blockTop + (block - shown) / 2;
        EXPECT_EQ(iconInk.left, iconLeft);
        EXPECT_EQ(iconInk.top, iconTop);
        EXPECT_EQ(iconInk.right - iconInk.left, shown);
        EXPECT_EQ(iconInk.bottom - iconInk.top, shown);

        const RECT title = Bounds(canvas, width, height, IsTitle);
        EXPECT_GE(title.left, indent) << "the text column starts after the indent";
        EXPECT_LE(title.left, indent + 2);
        EXPECT_GE(title.top, blockTop) << "the first band";
        EXPECT_LE(title.bottom, blockTop + band + 1);
        const RECT detail = Bounds(canvas, width, height, IsDetail);
        if (layout.lines == 1) {
            EXPECT_EQ(detail.right, 0) << "one line only";
            continue;
        }
        EXPECT_GE(detail.left, indent);
        EXPECT_LE(detail.left, indent + 2);
        EXPECT_GE(detail.top, blockTop + band) << "the detail lines below, a band each";
        EXPECT_LE(detail.bottom, blockTop + layout.lines * band + 1);
        EXPECT_GE(detail.bottom, blockTop + (layout.lines - 1) * band + 2) << "down to the last band";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ListItemMetrics,
                         ::testing::Values(MetricsCase { "Small96", 96, 0, 14, 21, 35, 32, 16, 32 },
                                           MetricsCase { "Large96", 96, 2, 17, 25, 42, 32, 16, 44 },
                                           MetricsCase { "Small192", 192, 0, 24, 36, 60, 44, 22, 44 }),
                         [](const ::testing::TestParamInfo<MetricsCase>& info) { return std::string(info.param.name); });

}
