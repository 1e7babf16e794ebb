#include "gdi/Font.h"

#include "display/Screen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace platform::gdi {

namespace {

const char* const font_folder = "/usr/share/fonts/truetype/dejavu/";

std::mutex& library_mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::string face_file(const LOGFONTW& lf)
{
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    std::string name = "DejaVuSans";
    if (bold && italic)
        name += "-BoldOblique";
    else if (bold)
        name += "-Bold";
    else if (italic)
        name += "-Oblique";
    std::string path = std::string(font_folder) + name + ".ttf";
    if (access(path.c_str(), R_OK) != 0)
        path = std::string(font_folder) + "DejaVuSans.ttf";
    return path;
}

int ceil_26_6(long v)
{
    return static_cast<int>((v + 63) >> 6);
}

}

struct Font::Face {
    FT_Face face { nullptr };
    ~Face()
    {
        if (face) {
            std::lock_guard lock(library_mutex());
            FT_Done_Face(face);
        }
    }
};

Font::Font()
    : GdiObject(ObjectKind::Font)
{
}

Font::~Font()
{
    // The shaper reads the face, so it goes first.
    if (m_shaper)
        hb_font_destroy(m_shaper);
}

std::shared_ptr<Font> Font::create_default()
{
    LOGFONTW lf {};
    lf.lfHeight = -((display::Screen().dpi * 8 + 36) / 72);
    lf.lfWeight = FW_NORMAL;
    const char16_t name[] = u"Tahoma";
    std::copy(std::begin(name), std::end(name), lf.lfFaceName);
    return create(lf);
}

std::shared_ptr<Font> Font::create(const LOGFONTW& logfont)
{
    auto font = std::make_shared<Font>();
    font->m_logfont = logfont;
    int pixel_size = 0;
    if (logfont.lfHeight < 0)
        pixel_size = -logfont.lfHeight;
    else if (logfont.lfHeight == 0)
        pixel_size = (display::Screen().dpi * 8 + 36) / 72;
    // Positive heights are cell heights; the em is found after opening.
    if (!font->open(face_file(logfont), pixel_size > 0 ? pixel_size : logfont.lfHeight))
        return nullptr;
    if (logfont.lfHeight > 0) {
        // Scale the em so that ascent + descent match the requested cell height.
        FT_Face f = font->m_face->face;
        double cell = static_cast<double>(f->ascender - f->descender) / f->units_per_EM;
        int em = std::max(1, static_cast<int>(std::lround(logfont.lfHeight / cell)));
        auto again = std::make_shared<Font>();
        again->m_logfont = logfont;
        if (!again->open(face_file(logfont), em))
            return nullptr;
        return again;
    }
    return font;
}

bool Font::open(const std::string& path, int pixel_size)
{
    if (pixel_size <= 0 || pixel_size > 2048)
        return false;
    auto face = std::make_unique<Face>();
    {
        std::lock_guard lock(library_mutex());
        if (!library() || FT_New_Face(library(), path.c_str(), 0, &face->face) != 0)
            return false;
    }
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
        return false;
    m_face = std::move(face);
    FT_Face f = m_face->face;
    const FT_Size_Metrics& sm = f->size->metrics;
    TEXTMETRICW& tm = m_metrics;
    tm.tmAscent = ceil_26_6(sm.ascender);
    tm.tmDescent = ceil_26_6(-sm.descender);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight) - pixel_size);
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = advance(U'x');
    tm.tmMaxCharWidth = ceil_26_6(sm.max_advance);
    tm.tmWeight = m_logfont.lfWeight == 0 ? FW_NORMAL : m_logfont.lfWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = display::Screen().dpi;
    tm.tmDigitizedAspectY = display::Screen().dpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    // A character the face lacks, so that it draws the same box as every other missing one.
    tm.tmDefaultChar = 0xFFFF;
    for (WCHAR c = 0x1F; c > 0; --c)
        if (FT_Get_Char_Index(f, c) == 0) {
            tm.tmDefaultChar = c;
            break;
        }
    tm.tmBreakChar = 0x20;
    tm.tmItalic = m_logfont.lfItalic ? 1 : 0;
    tm.tmUnderlined = m_logfont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = m_logfont.lfStrikeOut ? 1 : 0;
    // As on the platform, the "fixed pitch" bit set means variable pitch.
    tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS;
    tm.tmCharSet = DEFAULT_CHARSET;
    int position = static_cast<int>(std::lround(-static_cast<double>(f->underline_position) * pixel_size / f->units_per_EM));
    m_underline_offset = std::max(1, position);
    m_underline_thickness =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(f->underline_thickness) * pixel_size / f->units_per_EM)));
    return true;
}

bool Font::is_invisible(uint32_t c)
{
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064)
        || c == 0xFEFF || c == 0x00AD;
}

unsigned Font::glyph_index(uint32_t code_point)
{
    auto it = m_indices.find(code_point);
    if (it != m_indices.end())
        return it->second;
    unsigned index = FT_Get_Char_Index(m_face->face, code_point);
    m_indices.emplace(code_point, index);
    return index;
}

const Font::Glyph& Font::glyph_by_index(unsigned index)
{
    auto it = m_glyphs.find(index);
    if (it != m_glyphs.end())
        return it->second;
    Glyph g;
    FT_Face f = m_face->face;
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) == 0 && FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = f->glyph->bitmap;
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.left = f->glyph->bitmap_left;
        g.top = f->glyph->bitmap_top;
        g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
        g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            std::copy(src, src + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
        }
    }
    return m_glyphs.emplace(index, std::move(g)).first->second;
}

const Font::Glyph& Font::glyph(uint32_t code_point)
{
    if (!m_face || is_invisible(code_point))
        return m_empty;
    if (code_point < kDirectGlyphs) {
        if (const Glyph* found = m_direct[code_point].load(std::memory_order_acquire))
            return *found;
    }
    std::lock_guard lock(m_mutex);
    const Glyph& found = glyph_by_index(glyph_index(code_point));
    if (code_point < kDirectGlyphs)
        m_direct[code_point].store(&found, std::memory_order_release);
    return found;
}

const Font::Glyph& Font::glyph_at(unsigned index)
{
    if (!m_face)
        return m_empty;
    std::lock_guard lock(m_mutex);
    return glyph_by_index(index);
}

std::vector<Font::ShapedGlyph> Font::shape(const std::u32string& text, size_t begin, size_t end, bool right_to_left)
{
    std::vector<ShapedGlyph> out;
    if (!m_face || begin >= end || end > text.size())
        return out;
    std::lock_guard lock(m_mutex);
    if (!m_shaper)
        m_shaper = hb_ft_font_create(m_face->face, nullptr);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                        static_cast<unsigned>(begin), static_cast<int>(end - begin));
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    auto pixels = [](hb_position_t v) { return static_cast<int>(std::lround(v / 64.0)); };
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.index = info[i].codepoint;
        g.cluster = info[i].cluster;
        // The font's own whole-pixel advance, as the plain path measures; marks the shaper
        // stacks on a letter take none.
        g.advance = position[i].x_advance == 0 ? 0 : glyph_by_index(g.index).advance;
        g.dx = pixels(position[i].x_offset);
        g.dy = pixels(position[i].y_offset);
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
    return out;
}

int Font::advance(uint32_t code_point)
{
    return glyph(code_point).advance;
}

std::u32string CodePoints(const WCHAR* text, int count)
{
    std::u32string out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

}
