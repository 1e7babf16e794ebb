// Pixel tables for shapes, pens, brushes, lines and clipping.
#include "GdiCanvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const COLORREF pen_colour = RGB(255, 0, 0);
const COLORREF brush_colour = RGB(0, 0, 255);
const std::map<COLORREF, char> legend { { RGB(255, 255, 255), '.' }, { pen_colour, '#' }, { brush_colour, 'o' },
                                         { RGB(0, 0, 0), '*' } };

struct ShapeCase {
    const char* name;
    int pen_width; // 0: the null pen
    bool brush;    // false: the null brush
    std::function<void(HDC)> draw;
    std::string expected;
};

class Shapes : public testing::TestWithParam<ShapeCase> { };

TEST_P(Shapes, SetExactlyThesePixels)
{
    const auto& c = GetParam();
    GdiCanvas canvas(10, 8);
    HPEN pen = c.pen_width ? CreatePen(PS_SOLID, c.pen_width, pen_colour) : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = c.brush ? CreateSolidBrush(brush_colour) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HGDIOBJ old_pen = SelectObject(canvas.dc(), pen);
    HGDIOBJ old_brush = SelectObject(canvas.dc(), brush);
    c.draw(canvas.dc());
    SelectObject(canvas.dc(), old_pen);
    SelectObject(canvas.dc(), old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(canvas.art(legend), c.expected) << "\n" << canvas.art(legend);
}

void fill(HDC dc, RECT r)
{
    HBRUSH b = CreateSolidBrush(brush_colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(Table, Shapes, testing::Values(
    ShapeCase { "fill_rect_leaves_out_right_and_bottom", 1, true, [](HDC dc) { fill(dc, RECT { 1, 1, 4, 3 }); },
        Picture({ "..........",
                  ".ooo......",
                  ".ooo......",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "rectangle_outline_and_inside", 1, true, [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
        Picture({ "..........",
                  ".#####....",
                  ".#ooo#....",
                  ".#ooo#....",
                  ".#####....",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "rectangle_without_pen_is_one_pixel_smaller", 0, true, [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
        Picture({ "..........",
                  ".oooo.....",
                  ".oooo.....",
                  ".oooo.....",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "rectangle_with_null_brush_is_a_frame", 1, false, [](HDC dc) { Rectangle(dc, 0, 0, 4, 3); },
        Picture({ "####......",
                  "#..#......",
                  "####......",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "two_pixel_pen_extra_pixel_goes_right_and_down", 2, false, [](HDC dc) { Rectangle(dc, 1, 1, 7, 6); },
        Picture({ "..........",
                  ".#######..",
                  ".#######..",
                  ".##...##..",
                  ".##...##..",
                  ".#######..",
                  ".#######..",
                  ".........." }) },
    ShapeCase { "line_leaves_out_its_end", 1, false, [](HDC dc) { MoveToEx(dc, 1, 1, nullptr); LineTo(dc, 5, 1); },
        Picture({ "..........",
                  ".####.....",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "lines_along_rows_and_columns_either_way", 1, false,
        [](HDC dc) {
            MoveToEx(dc, 1, 1, nullptr);
            LineTo(dc, 6, 1);
            LineTo(dc, 6, 5);
            LineTo(dc, 1, 5);
            LineTo(dc, 1, 1);
            MoveToEx(dc, 8, 7, nullptr);
            LineTo(dc, 8, 7);
        },
        Picture({ "..........",
                  ".######...",
                  ".#....#...",
                  ".#....#...",
                  ".#....#...",
                  ".######...",
                  "..........",
                  ".........." }) },
    ShapeCase { "lines_along_rows_and_columns_keep_out_of_the_clip", 1, false,
        [](HDC dc) {
            ExcludeClipRect(dc, 3, 0, 5, 8);
            MoveToEx(dc, 0, 2, nullptr);
            LineTo(dc, 10, 2);
            MoveToEx(dc, 4, 7, nullptr);
            LineTo(dc, 4, 0);
            MoveToEx(dc, 7, 7, nullptr);
            LineTo(dc, 7, 3);
        },
        Picture({ "..........",
                  "..........",
                  "###..#####",
                  "..........",
                  ".......#..",
                  ".......#..",
                  ".......#..",
                  ".......#.." }) },
    ShapeCase { "dashed_line_along_a_row_keeps_its_gaps", 1, false,
        [](HDC dc) {
            HPEN dashes = CreatePen(PS_DASH, 1, pen_colour);
            HGDIOBJ old = SelectObject(dc, dashes);
            MoveToEx(dc, 0, 1, nullptr);
            LineTo(dc, 10, 1);
            SelectObject(dc, old);
            DeleteObject(dashes);
        },
        Picture({ "..........",
                  "######..##",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "diagonal_line", 1, false, [](HDC dc) { MoveToEx(dc, 0, 0, nullptr); LineTo(dc, 4, 4); LineTo(dc, 8, 0); },
        Picture({ "#.........",
                  ".#.....#..",
                  "..#...#...",
                  "...#.#....",
                  "....#.....",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "polyline_three_points", 1, false,
        [](HDC dc) { POINT p[] = { { 1, 5 }, { 3, 3 }, { 5, 5 } }; Polyline(dc, p, 3); SetPixel(dc, 5, 5, pen_colour); },
        Picture({ "..........",
                  "..........",
                  "..........",
                  "...#......",
                  "..#.#.....",
                  ".#...#....",
                  "..........",
                  ".........." }) },
    ShapeCase { "polygon_filled_and_closed", 1, true,
        [](HDC dc) { POINT p[] = { { 1, 1 }, { 7, 1 }, { 7, 6 }, { 1, 6 } }; Polygon(dc, p, 4); },
        Picture({ "..........",
                  ".#######..",
                  ".#ooooo#..",
                  ".#ooooo#..",
                  ".#ooooo#..",
                  ".#ooooo#..",
                  ".#######..",
                  ".........." }) },
    ShapeCase { "triangle_without_pen", 0, true,
        [](HDC dc) { POINT p[] = { { 0, 0 }, { 8, 0 }, { 0, 8 } }; Polygon(dc, p, 3); },
        Picture({ "ooooooo...",
                  "oooooo....",
                  "ooooo.....",
                  "oooo......",
                  "ooo.......",
                  "oo........",
                  "o.........",
                  ".........." }) },
    ShapeCase { "ellipse", 1, true, [](HDC dc) { Ellipse(dc, 0, 0, 9, 7); },
        Picture({ "..#####...",
                  ".#ooooo#..",
                  "#ooooooo#.",
                  "#ooooooo#.",
                  "#ooooooo#.",
                  ".#ooooo#..",
                  "..#####...",
                  ".........." }) },
    ShapeCase { "round_rect", 1, true, [](HDC dc) { RoundRect(dc, 0, 0, 10, 7, 4, 4); },
        Picture({ ".########.",
                  "#oooooooo#",
                  "#oooooooo#",
                  "#oooooooo#",
                  "#oooooooo#",
                  "#oooooooo#",
                  ".########.",
                  ".........." }) },
    ShapeCase { "clip_rect_limits_drawing", 1, true,
        [](HDC dc) { IntersectClipRect(dc, 2, 2, 5, 4); fill(dc, RECT { 0, 0, 10, 8 }); },
        Picture({ "..........",
                  "..........",
                  "..ooo.....",
                  "..ooo.....",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    ShapeCase { "viewport_origin_offsets_drawing", 1, true,
        [](HDC dc) { SetViewportOrgEx(dc, 3, 2, nullptr); fill(dc, RECT { 0, 0, 2, 2 }); },
        Picture({ "..........",
                  "..........",
                  "...oo.....",
                  "...oo.....",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) },
    // Every other pixel inverted, whatever the text colour: white turns black, and the mark
    // shows on a black panel as well.
    ShapeCase { "focus_rect_inverts_every_other_pixel", 1, false,
        [](HDC dc) { SetTextColor(dc, pen_colour); RECT r { 1, 1, 8, 6 }; DrawFocusRect(dc, &r); },
        Picture({ "..........",
                  ".*.*.*.*..",
                  "..........",
                  ".*.....*..",
                  "..........",
                  ".*.*.*.*..",
                  "..........",
                  ".........." }) },
    ShapeCase { "focus_rect_shows_on_black", 1, false,
        [](HDC dc) {
            RECT all { 0, 0, 10, 8 };
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetTextColor(dc, RGB(0, 0, 0));
            RECT r { 1, 1, 8, 6 };
            DrawFocusRect(dc, &r);
        },
        Picture({ "**********",
                  "*.*.*.*.**",
                  "**********",
                  "*.*****.**",
                  "**********",
                  "*.*.*.*.**",
                  "**********",
                  "**********" }) },
    ShapeCase { "focus_rect_drawn_twice_is_gone", 1, false,
        [](HDC dc) { RECT r { 1, 1, 8, 6 }; DrawFocusRect(dc, &r); DrawFocusRect(dc, &r); },
        Picture({ "..........",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  "..........",
                  ".........." }) }),
    [](const auto& info) { return std::string(info.param.name); });

}
