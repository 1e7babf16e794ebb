// Text: metrics, measuring, DrawText layout and the glyph rendering the toolkit measures.
#include "GdiTextCanvas.h"

#include "display/Screen.h"
#include "gdi/SurfaceDC.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string draw(const std::u16string& text, UINT flags, RECT rect)
{
    TextCanvas canvas(120, 60);
    DrawTextW(canvas.dc(), text.c_str(), -1, &rect, flags);
    return canvas.ink();
}

// The reference: each line drawn on its own, left-aligned, one line height apart.
std::string draw_lines(const std::vector<std::pair<std::u16string, POINT>>& lines)
{
    TextCanvas canvas(120, 60);
    for (const auto& [text, at] : lines) {
        RECT r { at.x, at.y, 1000, 1000 };
        DrawTextW(canvas.dc(), text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    return canvas.ink();
}

// The longest start of `text` that fits `width` together with "...".
std::u16string ellipsised(const TextCanvas& c, const std::u16string& text, int width)
{
    for (size_t n = text.size(); n > 0; --n) {
        std::u16string start = text.substr(0, n);
        while (!start.empty() && start.back() == u' ')
            start.pop_back();
        if (c.extent(text.substr(0, n)) + c.extent(u"...") <= width)
            return start + u"...";
    }
    return u"...";
}

TEST(GdiText, FontMetricsFollowTheRequestedEmHeight)
{
    TextCanvas canvas(10, 10);
    TEXTMETRICW tm {};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
    // Larger em, larger everything.
    HFONT big = make_font(-24);
    HGDIOBJ old = SelectObject(canvas.dc(), big);
    TEXTMETRICW large {};
    GetTextMetricsW(canvas.dc(), &large);
    EXPECT_EQ(large.tmHeight - large.tmInternalLeading, 24);
    SIZE small_size {}, big_size {};
    GetTextExtentPoint32W(canvas.dc(), u"Hello", 5, &big_size);
    SelectObject(canvas.dc(), old);
    GetTextExtentPoint32W(canvas.dc(), u"Hello", 5, &small_size);
    EXPECT_GT(big_size.cx, small_size.cx * 3 / 2);
    DeleteObject(big);
    // A positive height is the cell height.
    HFONT cell = make_font(20);
    old = SelectObject(canvas.dc(), cell);
    GetTextMetricsW(canvas.dc(), &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    SelectObject(canvas.dc(), old);
    DeleteObject(cell);
}

TEST(GdiText, WidthsAddUpAndBoldIsWider)
{
    TextCanvas canvas(10, 10);
    EXPECT_EQ(canvas.extent(u"Hello, world"), canvas.extent(u"Hello,") + canvas.extent(u" world"));
    EXPECT_EQ(canvas.extent(u""), 0);
    // Joiners and direction marks take no room.
    EXPECT_EQ(canvas.extent(u"a\u200Bb\u200F"), canvas.extent(u"ab"));
    int dx[5] {};
    int fit = 0;
    SIZE size {};
    ASSERT_TRUE(GetTextExtentExPointW(canvas.dc(), u"abcde", 5, canvas.extent(u"abc"), &fit, dx, &size));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[2], canvas.extent(u"abc"));
    EXPECT_EQ(dx[4], size.cx);
    HFONT bold = make_font(-12, FW_BOLD);
    HGDIOBJ old = SelectObject(canvas.dc(), bold);
    int bold_width = canvas.extent(u"Hello, world");
    SelectObject(canvas.dc(), old);
    DeleteObject(bold);
    EXPECT_GT(bold_width, canvas.extent(u"Hello, world"));
}

TEST(GdiText, CalcRectMeasuresWithoutDrawing)
{
    TextCanvas canvas(120, 60);
    int h = canvas.line_height();
    RECT r { 5, 7, 500, 500 };
    EXPECT_EQ(DrawTextW(canvas.dc(), u"Hello", -1, &r, DT_CALCRECT | DT_SINGLELINE), h);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 5 + canvas.extent(u"Hello"));
    EXPECT_EQ(r.bottom, 7 + h);
    EXPECT_EQ(canvas.ink().find('?'), std::string::npos);
    // Wrapped: as many lines as needed, as wide as the widest.
    int width = canvas.extent(u"alpha beta") + 2;
    RECT w { 0, 0, width, 0 };
    EXPECT_EQ(DrawTextW(canvas.dc(), u"alpha beta gamma", -1, &w, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER),
              2 * h);
    EXPECT_EQ(w.right, canvas.extent(u"alpha beta"));
    EXPECT_EQ(w.bottom, 2 * h);
    // Line breaks make lines of their own; prefixes take no room.
    RECT m { 0, 0, 500, 500 };
    EXPECT_EQ(DrawTextW(canvas.dc(), u"&one\r\ntwo two\nthree", -1, &m, DT_CALCRECT), 3 * h);
    EXPECT_EQ(m.right, canvas.extent(u"two two"));
    RECT p { 0, 0, 500, 500 };
    DrawTextW(canvas.dc(), u"&File", -1, &p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.right, canvas.extent(u"File"));
    DrawTextW(canvas.dc(), u"&File", -1, &p, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(p.right, canvas.extent(u"&File"));
    EXPECT_EQ(canvas.ink().find('?'), std::string::npos);
}

// No text measures no room with DT_CALCRECT, however it is laid out: 0 high, 0 wide.
TEST(GdiText, CalcRectOfNoTextIsEmpty)
{
    struct Case {
        const char16_t* text;
        int count;
        UINT flags;
        bool empty;
    };
    const Case cases[] = {
        { u"", -1, DT_CALCRECT, true },
        { u"", -1, DT_CALCRECT | DT_SINGLELINE, true },
        { u"", -1, DT_CALCRECT | DT_WORDBREAK, true },
        { u"text", 0, DT_CALCRECT | DT_SINGLELINE, true },
        { nullptr, 0, DT_CALCRECT, true },
        { u"x", -1, DT_CALCRECT | DT_SINGLELINE, false },
        { u"\n", -1, DT_CALCRECT, false },
    };
    TextCanvas canvas(40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " flags " << c.flags << (c.text ? "" : " null"));
        RECT r { 5, 7, 30, 30 };
        int height = DrawTextW(canvas.dc(), c.text, c.count, &r, c.flags);
        if (c.empty) {
            EXPECT_EQ(height, 0);
            EXPECT_EQ(r.right, 5);
            EXPECT_EQ(r.bottom, 7);
        } else {
            EXPECT_GE(height, canvas.line_height());
            EXPECT_EQ(r.bottom, 7 + height);
        }
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 7);
    }
}

struct LayoutCase {
    const char* name;
    std::u16string text;
    UINT flags;
    RECT rect;
    // Builds the expected picture from single lines measured in the same font.
    std::function<std::vector<std::pair<std::u16string, POINT>>(const TextCanvas&)> lines;
};

class DrawTextLayout : public testing::TestWithParam<LayoutCase> { };

TEST_P(DrawTextLayout, MatchesTheLinesDrawnOneByOne)
{
    const auto& c = GetParam();
    TextCanvas measure(1, 1);
    std::string actual = draw(c.text, c.flags, c.rect);
    std::string expected = draw_lines(c.lines(measure));
    EXPECT_NE(actual.find('?'), std::string::npos) << "nothing drawn";
    EXPECT_EQ(actual, expected) << "\n" << actual << "\n" << expected;
}

INSTANTIATE_TEST_SUITE_P(Table, DrawTextLayout, testing::Values(
    LayoutCase { "wraps_between_words", u"alpha beta gamma", DT_WORDBREAK | DT_NOPREFIX, RECT { 2, 1, 80, 60 },
        [](const TextCanvas& c) {
            // 78 pixels hold "alpha beta" but not "alpha beta gamma".
            EXPECT_LE(c.extent(u"alpha beta"), 78);
            EXPECT_GT(c.extent(u"alpha beta gamma"), 78);
            return std::vector<std::pair<std::u16string, POINT>> { { u"alpha beta", { 2, 1 } },
                                                                    { u"gamma", { 2, 1 + c.line_height() } } };
        } },
    LayoutCase { "word_wider_than_the_line_stands_alone", u"a incomprehensibilities b", DT_WORDBREAK | DT_NOCLIP,
        RECT { 0, 0, 30, 60 },
        [](const TextCanvas& c) {
            int h = c.line_height();
            return std::vector<std::pair<std::u16string, POINT>> { { u"a", { 0, 0 } }, { u"incomprehensibilities", { 0, h } },
                                                                    { u"b", { 0, 2 * h } } };
        } },
    LayoutCase { "edit_control_breaks_a_word_wider_than_the_line", u"a incomprehensibilities b",
        DT_WORDBREAK | DT_EDITCONTROL | DT_NOCLIP, RECT { 0, 0, 30, 120 },
        [](const TextCanvas& c) {
            // The long word goes in pieces, each the longest start of the rest that fits.
            std::vector<std::pair<std::u16string, POINT>> lines { { u"a", { 0, 0 } } };
            std::u16string rest = u"incomprehensibilities";
            while (!rest.empty()) {
                size_t n = rest.size();
                while (n > 1 && c.extent(rest.substr(0, n)) > 30)
                    --n;
                lines.push_back({ rest.substr(0, n), { 0, static_cast<LONG>(lines.size()) * c.line_height() } });
                rest.erase(0, n);
            }
            EXPECT_GT(lines.size(), 2u) << "the word is wider than the line";
            lines.push_back({ u"b", { 0, static_cast<LONG>(lines.size()) * c.line_height() } });
            return lines;
        } },
    LayoutCase { "line_breaks", u"one\r\ntwo\nthree", DT_NOPREFIX, RECT { 0, 0, 120, 60 },
        [](const TextCanvas& c) {
            int h = c.line_height();
            return std::vector<std::pair<std::u16string, POINT>> { { u"one", { 0, 0 } }, { u"two", { 0, h } },
                                                                    { u"three", { 0, 2 * h } } };
        } },
    LayoutCase { "single_line_ignores_breaks", u"one\r\ntwo", DT_SINGLELINE, RECT { 0, 0, 120, 60 },
        [](const TextCanvas&) { return std::vector<std::pair<std::u16string, POINT>> { { u"onetwo", { 0, 0 } } }; } },
    LayoutCase { "right_aligned", u"Right", DT_RIGHT | DT_SINGLELINE, RECT { 0, 3, 100, 60 },
        [](const TextCanvas& c) {
            return std::vector<std::pair<std::u16string, POINT>> { { u"Right", { 100 - c.extent(u"Right"), 3 } } };
        } },
    LayoutCase { "centred_each_line", u"wide line\nx", DT_CENTER, RECT { 10, 0, 110, 60 },
        [](const TextCanvas& c) {
            return std::vector<std::pair<std::u16string, POINT>> {
                { u"wide line", { 10 + (100 - c.extent(u"wide line")) / 2, 0 } },
                { u"x", { 10 + (100 - c.extent(u"x")) / 2, c.line_height() } } };
        } },
    LayoutCase { "vcentre_with_single_line", u"Mid", DT_VCENTER | DT_SINGLELINE, RECT { 0, 10, 100, 51 },
        [](const TextCanvas& c) {
            return std::vector<std::pair<std::u16string, POINT>> { { u"Mid", { 0, 10 + (41 - c.line_height()) / 2 } } };
        } },
    LayoutCase { "bottom_with_single_line", u"Low", DT_BOTTOM | DT_SINGLELINE, RECT { 0, 0, 100, 50 },
        [](const TextCanvas& c) {
            return std::vector<std::pair<std::u16string, POINT>> { { u"Low", { 0, 50 - c.line_height() } } };
        } },
    LayoutCase { "vcentre_needs_single_line", u"Top", DT_VCENTER, RECT { 0, 10, 100, 50 },
        [](const TextCanvas&) { return std::vector<std::pair<std::u16string, POINT>> { { u"Top", { 0, 10 } } }; } },
    LayoutCase { "end_ellipsis_on_one_line", u"a long line of text", DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX,
        RECT { 0, 0, 60, 20 },
        [](const TextCanvas& c) {
            return std::vector<std::pair<std::u16string, POINT>> { { ellipsised(c, u"a long line of text", 60), { 0, 0 } } };
        } },
    LayoutCase { "end_ellipsis_on_the_last_wrapped_line", u"alpha beta gamma delta epsilon",
        DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOCLIP, RECT { 0, 0, 80, 44 },
        [](const TextCanvas& c) {
            // Two lines fit in 44 pixels; the second takes the rest and ends in dots.
            EXPECT_EQ(44 / c.line_height(), 2);
            return std::vector<std::pair<std::u16string, POINT>> {
                { u"alpha beta", { 0, 0 } },
                { ellipsised(c, u"gamma delta epsilon", 80), { 0, c.line_height() } } };
        } },
    LayoutCase { "double_ampersand_is_one", u"a&&b", DT_SINGLELINE, RECT { 0, 0, 100, 40 },
        [](const TextCanvas&) { return std::vector<std::pair<std::u16string, POINT>> { { u"a&b", { 0, 0 } } }; } },
    LayoutCase { "noprefix_shows_the_ampersand", u"a&b", DT_SINGLELINE | DT_NOPREFIX, RECT { 0, 0, 100, 40 },
        [](const TextCanvas&) { return std::vector<std::pair<std::u16string, POINT>> { { u"a&b", { 0, 0 } } }; } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GdiText, PrefixUnderlineSitsUnderItsCharacterOnly)
{
    TextCanvas canvas(60, 20);
    RECT r { 0, 0, 60, 20 };
    DrawTextW(canvas.dc(), u"&File", -1, &r, DT_SINGLELINE);
    std::string with_prefix = canvas.ink();
    canvas.clear(RGB(255, 255, 255));
    DrawTextW(canvas.dc(), u"File", -1, &r, DT_SINGLELINE);
    std::string plain = canvas.ink();
    ASSERT_NE(with_prefix, plain);
    // Every extra pixel lies under the "F".
    int f = canvas.extent(u"F");
    size_t row_length = 61;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != with_prefix[i]) {
            EXPECT_LT(static_cast<int>(i % row_length), f);
        }
    }
}

TEST(GdiText, ClippedToTheRectangleUnlessNoClip)
{
    TextCanvas canvas(120, 20);
    RECT r { 0, 0, 20, 20 };
    DrawTextW(canvas.dc(), u"WWWWWWWW", -1, &r, DT_SINGLELINE);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 120; ++x)
            ASSERT_EQ(canvas.at(x, y), RGB(255, 255, 255));
    DrawTextW(canvas.dc(), u"WWWWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_NE(canvas.ink(), draw(u"", DT_SINGLELINE, r));
    bool beyond = false;
    for (int x = 20; x < 120; ++x)
        beyond = beyond || canvas.at(x, 8) != RGB(255, 255, 255);
    EXPECT_TRUE(beyond);
}

TEST(GdiText, OpaqueBackgroundFillsTheTextCell)
{
    TextCanvas canvas(60, 20);
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    RECT r { 2, 0, 60, 20 };
    DrawTextW(canvas.dc(), u"ab", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(canvas.at(2, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(2 + canvas.extent(u"ab") - 1, canvas.line_height() - 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(2 + canvas.extent(u"ab"), 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.at(2, canvas.line_height()), RGB(255, 255, 255));
}

TEST(GdiText, ExtTextOutAlignsToTheBaselineAndMovesTheCurrentPosition)
{
    TextCanvas top(60, 30), baseline(60, 30);
    TEXTMETRICW tm {};
    GetTextMetricsW(top.dc(), &tm);
    ExtTextOutW(top.dc(), 3, 5, 0, nullptr, u"Ag", 2, nullptr);
    SetTextAlign(baseline.dc(), TA_BASELINE | TA_UPDATECP);
    MoveToEx(baseline.dc(), 3, 5 + tm.tmAscent, nullptr);
    ExtTextOutW(baseline.dc(), 0, 0, 0, nullptr, u"Ag", 2, nullptr);
    EXPECT_EQ(top.ink(), baseline.ink());
    POINT p {};
    MoveToEx(baseline.dc(), 0, 0, &p);
    EXPECT_EQ(p.x, 3 + top.extent(u"Ag"));
}

// The toolkit's line height: white text on black in a 24-bit section, rows scanned for ink.
int measure_glyph_height(HDC screen, HFONT font)
{
    struct {
        BITMAPINFOHEADER header;
    } info {};
    info.header = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 200, 100, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old_bitmap = SelectObject(dc, section);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(255, 255, 255));
    const int stride = 600;
    std::fill_n(static_cast<unsigned char*>(bits), stride * 100, 0);
    RECT r { 0, 0, 200, 100 };
    DrawTextW(dc, u"glpLyh1", -1, &r, DT_SINGLELINE | DT_BOTTOM);
    auto inked = [&](int row) {
        const unsigned char* p = static_cast<unsigned char*>(bits) + row * stride;
        return std::any_of(p, p + 600, [](unsigned char b) { return b != 0; });
    };
    int first = 0, last = 0;
    for (int row = 0; row < 100 && first == 0; ++row)
        if (inked(row))
            first = row;
    for (int row = 99; row >= 1 && last == 0; --row)
        if (inked(row))
            last = row;
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteDC(dc);
    DeleteObject(section);
    int h = last - first + 1;
    return h + h / 4 + 2;
}

TEST(GdiText, GlyphInkHeightIsStableAndFollowsTheFont)
{
    platform::gdi::Region all(RECT { 0, 0, 240, 320 });
    HDC screen = platform::gdi::CreateSurfaceDC(platform::display::ScreenSurface(), POINT { 0, 0 }, all);
    HFONT bold = make_font(-(96 * 18 / 144), FW_BOLD);
    HFONT small_bold = make_font(-(96 * 16 / 144), FW_BOLD);
    int line = measure_glyph_height(screen, bold);
    EXPECT_EQ(line, measure_glyph_height(screen, bold));
    // The ink of "glpLyh1" spans ascender to descender: 12 rows for the 12-pixel bold face.
    EXPECT_EQ(line, 12 + 12 / 4 + 2);
    int small = measure_glyph_height(screen, small_bold);
    EXPECT_LT(small, line);
    EXPECT_GE(small, 12);
    DeleteObject(bold);
    DeleteObject(small_bold);
    platform::gdi::DestroySurfaceDC(screen);
}

// Characters the font lacks draw exactly like its default character, never from another font.
TEST(GdiText, MissingGlyphsDrawAsTheDefaultCharacter)
{
    TextCanvas a(100, 50, 24), b(100, 50, 24);
    TEXTMETRICW tm {};
    ASSERT_TRUE(GetTextMetricsW(a.dc(), &tm));
    RECT r { 0, 0, 100, 50 };
    auto render = [&](TextCanvas& c, const std::u16string& s) {
        c.clear(RGB(0, 0, 0));
        SetTextColor(c.dc(), RGB(255, 255, 255));
        DrawTextW(c.dc(), s.c_str(), -1, &r, DT_SINGLELINE | DT_BOTTOM);
        return std::string(reinterpret_cast<char*>(c.bits()), 300 * 50);
    };
    std::u16string defaults(3, tm.tmDefaultChar);
    std::string expected = render(b, defaults);
    EXPECT_EQ(render(a, u"\u4E00\u4E8C\u4E09"), expected); // CJK: not in the face
    EXPECT_NE(render(a, u"abc"), expected);
    EXPECT_NE(render(a, u"\u00E9\u00FC\u00DF"), expected);
}

// Anti-aliased ink is mixed with what lies under it alike in 32-bit and 24-bit sections, at any
// position; in a 32-bit section a pixel the ink leaves alone keeps its alpha byte, an inked one
// has none.
TEST(GdiText, InkMixesAlikeInEveryDepthAndLeavesUntouchedPixelsAlone)
{
    constexpr int width = 160, height = 120;
    constexpr uint8_t kept_alpha = 0x7F;
    TextCanvas deep(width, height, 32, 22), shallow(width, height, 24, 22);
    auto under = [](int x, int y) { return RGB((x * 7 + y) & 0xFF, 255 - ((x * 3) & 0x7F), (x * 13 + y * 5) & 0xFF); };
    for (TextCanvas* canvas : { &deep, &shallow }) {
        const int bytes = canvas == &deep ? 4 : 3;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* p = canvas->bits() + (height - 1 - y) * canvas->stride() + x * bytes;
                const COLORREF c = under(x, y);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                if (bytes == 4)
                    p[3] = kept_alpha;
            }
        SetTextColor(canvas->dc(), RGB(200, 40, 90));
        // Each line a pixel further right, so glyph rows start at every offset of a group of pixels.
        for (int line = 0; line < 4; ++line) {
            RECT r { line, line * 28, width, height };
            DrawTextW(canvas->dc(), u"Wavy lines, @ & %; mixed ink.", -1, &r, DT_SINGLELINE | DT_NOCLIP);
        }
    }
    int mixed = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF drawn = deep.at(x, y);
            ASSERT_EQ(drawn, shallow.at(x, y)) << x << ", " << y;
            const uint8_t alpha = deep.bits()[(height - 1 - y) * deep.stride() + x * 4 + 3];
            ASSERT_TRUE(alpha == 0 || (alpha == kept_alpha && drawn == under(x, y))) << x << ", " << y;
            mixed += drawn != under(x, y) && drawn != RGB(200, 40, 90) ? 1 : 0;
        }
    EXPECT_GT(mixed, 100);
}

TEST(GdiText, DrawsIntoMonochromeSections)
{
    TextCanvas canvas(40, 20, 1);
    RECT r { 0, 0, 40, 20 };
    DrawTextW(canvas.dc(), u"Hi", -1, &r, DT_SINGLELINE);
    EXPECT_NE(canvas.art({ { RGB(255, 255, 255), '.' }, { RGB(0, 0, 0), '#' } }).find('#'), std::string::npos);
}

}
