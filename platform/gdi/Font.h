// A font: one face of the single FreeType family that stands in for every face the program names,
// at a pixel size, with its rendered glyphs cached. Advances are whole pixels so that the width of
// a text is the sum of the widths of its parts.
#pragma once

#include "gdi/GdiObject.h"

#include <win/gdi.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct hb_font_t;

namespace platform::gdi {

class Font : public GdiObject {
public:
    struct Glyph {
        std::vector<uint8_t> coverage; // rows * width bytes, 0..255
        int width { 0 };
        int rows { 0 };
        int left { 0 }; // from the pen position to the first column
        int top { 0 };  // from the baseline up to the first row
        int advance { 0 };
    };

    // Null when the font file cannot be opened.
    static std::shared_ptr<Font> create(const LOGFONTW& logfont);
    static std::shared_ptr<Font> create_default();

    Font();
    ~Font() override;

    const LOGFONTW& logfont() const { return m_logfont; }
    const TEXTMETRICW& metrics() const { return m_metrics; }
    int underline_offset() const { return m_underline_offset; }
    int underline_thickness() const { return m_underline_thickness; }

    // Code points the font does not draw at all: joiners, marks of direction, the zero-width space.
    static bool is_invisible(uint32_t code_point);
    int advance(uint32_t code_point);
    // The rendered glyph of a code point; missing ones give the default glyph. Valid while the
    // font lives.
    const Glyph& glyph(uint32_t code_point);
    const Glyph& glyph_at(unsigned index);

    // A glyph of a shaped run: its index, whole-pixel advance and offset (right, up), and the
    // index of the character it comes from.
    struct ShapedGlyph {
        unsigned index { 0 };
        int advance { 0 };
        int dx { 0 };
        int dy { 0 };
        size_t cluster { 0 };
    };
    // Shapes text[begin, end) in one direction, the rest of the text serving as context (a
    // letter joins across the run's ends); the glyphs come left to right.
    std::vector<ShapedGlyph> shape(const std::u32string& text, size_t begin, size_t end, bool right_to_left);

private:
    bool open(const std::string& path, int pixel_size);
    unsigned glyph_index(uint32_t code_point);
    const Glyph& glyph_by_index(unsigned index);

    struct Face;
    std::unique_ptr<Face> m_face;
    hb_font_t* m_shaper { nullptr }; // made on first use, over m_face
    LOGFONTW m_logfont {};
    TEXTMETRICW m_metrics {};
    int m_underline_offset { 1 };
    int m_underline_thickness { 1 };
    std::mutex m_mutex;
    std::unordered_map<unsigned, Glyph> m_glyphs;
    std::unordered_map<uint32_t, unsigned> m_indices;
    // The glyphs of the first code points, found without the lock or a lookup once rendered: text
    // is drawn and measured a character at a time. They point into m_glyphs, whose entries stay.
    static constexpr uint32_t kDirectGlyphs = 0x250;
    std::array<std::atomic<const Glyph*>, kDirectGlyphs> m_direct {};
    Glyph m_empty;
};

// Converts UTF-16 to code points; lone surrogates stand for themselves.
std::u32string CodePoints(const WCHAR* text, int count);

}
