#include "gdi/Blitter.h"

#include "gdi/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

uint32_t blend_channel(uint32_t s, uint32_t d, uint32_t inverse_alpha)
{
    return std::min<uint32_t>(255, s + (d * inverse_alpha + 127) / 255);
}

}

Blitter::Blitter(DeviceContext& destination, DeviceContext* source)
    : m_dst(destination)
    , m_src(source)
{
}

bool Blitter::raster(const RECT& to, const RECT& from, DWORD rop)
{
    m_code = RasterCode(rop);
    if (RasterUsesSource(m_code) && !m_src)
        return false;
    return run(to, from, Mode::Raster);
}

bool Blitter::colour_key(const RECT& to, const RECT& from, COLORREF key)
{
    if (!m_src)
        return false;
    m_key = pixel_from_colorref(key);
    return run(to, from, Mode::ColourKey);
}

bool Blitter::alpha(const RECT& to, const RECT& from, BLENDFUNCTION blend)
{
    if (!m_src || blend.BlendOp != AC_SRC_OVER)
        return false;
    m_blend = blend;
    return run(to, from, Mode::Alpha);
}

uint32_t Blitter::source_pixel(int x, int y) const
{
    PixelBuffer& s = m_src->target();
    uint32_t value = s.get(x, y);
    const auto& bitmap = m_src->bitmap();
    bool dst_mono = m_dst.target().bits_per_pixel() == 1;
    if (m_src->is_memory() && bitmap && bitmap->is_monochrome_device() && !dst_mono) {
        bool one = (value & 0xFFFFFF) == s.palette(1);
        return pixel_from_colorref(one ? m_dst.state().bk_colour : m_dst.state().text_colour);
    }
    return value;
}

bool Blitter::copy_rows_fast(const RECT& to, POINT from)
{
    PixelBuffer& d = m_dst.target();
    PixelBuffer& s = m_src->target();
    if (d.bits_per_pixel() != s.bits_per_pixel() || d.bits_per_pixel() == 1)
        return false;
    int bytes = d.bits_per_pixel() / 8;
    bool same = d.bits() == s.bits();
    int rows = to.bottom - to.top;
    bool upward = same && to.top > from.y;
    for (int i = 0; i < rows; ++i) {
        int k = upward ? rows - 1 - i : i;
        int y = to.top + k;
        int sy = from.y + k;
        m_dst.for_each_clipped(y, to.left, to.right, [&](int yy, int a, int b) {
            int sx = from.x + (a - to.left);
            std::memmove(d.row(yy) + a * bytes, s.row(sy) + sx * bytes, static_cast<size_t>(b - a) * bytes);
        });
    }
    return true;
}

bool Blitter::run(const RECT& to_logical, const RECT& from_logical, Mode mode)
{
    RECT to = m_dst.to_target(to_logical);
    int dw = to.right - to.left, dh = to.bottom - to.top;
    if (dw == 0 || dh == 0)
        return true;
    RECT from = m_src ? m_src->to_target(from_logical) : RECT { 0, 0, dw, dh };
    int sw = from.right - from.left, sh = from.bottom - from.top;
    if (sw == 0 || sh == 0)
        return false;
    // Negative extents mirror.
    bool mirror_x = (dw < 0) != (sw < 0), mirror_y = (dh < 0) != (sh < 0);
    RECT t { std::min(to.left, to.right), std::min(to.top, to.bottom), std::max(to.left, to.right),
             std::max(to.top, to.bottom) };
    RECT f { std::min(from.left, from.right), std::min(from.top, from.bottom), std::max(from.left, from.right),
             std::max(from.top, from.bottom) };
    dw = t.right - t.left;
    dh = t.bottom - t.top;
    sw = f.right - f.left;
    sh = f.bottom - f.top;
    bool stretched = dw != sw || dh != sh || mirror_x || mirror_y;

    if (m_src && !stretched) {
        // Keep the source inside its target.
        PixelBuffer& s = m_src->target();
        int cut_left = std::max(0, -static_cast<int>(f.left)), cut_top = std::max(0, -static_cast<int>(f.top));
        int cut_right = std::max(0, static_cast<int>(f.right) - s.width());
        int cut_bottom = std::max(0, static_cast<int>(f.bottom) - s.height());
        t.left += cut_left;
        f.left += cut_left;
        t.top += cut_top;
        f.top += cut_top;
        t.right -= cut_right;
        t.bottom -= cut_bottom;
        if (t.right <= t.left || t.bottom <= t.top)
            return true;
        dw = t.right - t.left;
        dh = t.bottom - t.top;
        if (mode == Mode::Raster && m_code == 0xCC && copy_rows_fast(t, POINT { f.left, f.top }))
            return true;
    }

    PixelBuffer& d = m_dst.target();
    bool dst_mono = d.bits_per_pixel() == 1;
    bool uses_source = mode != Mode::Raster || RasterUsesSource(m_code);
    bool uses_pattern = mode == Mode::Raster && RasterUsesPattern(m_code);
    uint32_t pattern = 0;
    if (uses_pattern && !m_dst.state().brush->null)
        pattern = pixel_from_colorref(m_dst.state().brush->colour);
    uint32_t src_bk = m_src ? pixel_from_colorref(m_src->state().bk_colour) : 0;
    bool src_mono = m_src && m_src->target().bits_per_pixel() == 1;
    PixelBuffer* s = m_src ? &m_src->target() : nullptr;

    std::vector<uint32_t> row(static_cast<size_t>(dw));
    std::vector<uint8_t> present(static_cast<size_t>(dw), 1);
    bool same = m_src && s->bits() == d.bits();
    bool upward = same && t.top > f.top;
    for (int i = 0; i < dh; ++i) {
        int k = upward ? dh - 1 - i : i;
        int y = t.top + k;
        int sy = f.top + (stretched ? static_cast<int>(static_cast<int64_t>(mirror_y ? dh - 1 - k : k) * sh / dh) : k);
        if (uses_source && (sy < 0 || sy >= s->height()))
            continue;
        // Read the whole source row before writing, so overlapping copies within one bitmap work.
        if (uses_source && !stretched && s->bits_per_pixel() == 32 && !dst_mono) {
            s->read_span(sy, f.left, dw, row.data());
        } else if (uses_source)
            for (int j = 0; j < dw; ++j) {
                int sx = f.left
                    + (stretched ? static_cast<int>(static_cast<int64_t>(mirror_x ? dw - 1 - j : j) * sw / dw) : j);
                bool inside = sx >= 0 && sx < s->width();
                present[static_cast<size_t>(j)] = inside;
                row[static_cast<size_t>(j)] = inside ? source_pixel(sx, sy) : 0;
            }
        if (mode == Mode::Raster && !dst_mono && d.bits_per_pixel() == 32) {
            // The common case: straight through the row, without per-pixel format dispatch.
            m_dst.for_each_clipped(y, t.left, t.right, [&](int yy, int a, int b) {
                uint8_t* out = d.row(yy);
                for (int x = a; x < b; ++x) {
                    size_t j = static_cast<size_t>(x - t.left);
                    if (uses_source && !present[j])
                        continue;
                    uint8_t* at = out + static_cast<std::ptrdiff_t>(x) * 4;
                    PixelBuffer::store32(at, m_code == 0xCC ? row[j] : RasterOp(m_code, pattern, row[j], PixelBuffer::load32(at)) & 0xFFFFFF);
                }
            });
            continue;
        }
        m_dst.for_each_clipped(y, t.left, t.right, [&](int yy, int a, int b) {
            for (int x = a; x < b; ++x) {
                uint32_t sp = uses_source ? row[static_cast<size_t>(x - t.left)] : 0;
                if (uses_source && !present[static_cast<size_t>(x - t.left)])
                    continue;
                switch (mode) {
                case Mode::Raster: {
                    if (dst_mono) {
                        uint32_t sm = uses_source ? (src_mono ? ((sp & 0xFFFFFF) == s->palette(1) ? ~0u : 0u)
                                                              : ((sp & 0xFFFFFF) == src_bk ? ~0u : 0u))
                                                  : 0u;
                        uint32_t pm = d.mono_index(pattern) ? ~0u : 0u;
                        uint32_t dm = d.mono_index(d.get(x, yy)) ? ~0u : 0u;
                        d.put_index(x, yy, static_cast<int>(RasterOp(m_code, pm, sm, dm) & 1));
                        break;
                    }
                    uint32_t dp = d.get(x, yy);
                    uint32_t out = m_code == 0xCC ? sp : RasterOp(m_code, pattern, sp, dp) & 0xFFFFFF;
                    d.put(x, yy, out);
                    break;
                }
                case Mode::ColourKey:
                    if ((sp & 0xFFFFFF) != m_key)
                        d.put(x, yy, sp & 0xFFFFFF);
                    break;
                case Mode::Alpha: {
                    uint32_t dp = d.get(x, yy);
                    uint32_t ca = m_blend.SourceConstantAlpha;
                    uint32_t out = 0;
                    if (m_blend.AlphaFormat & AC_SRC_ALPHA) {
                        uint32_t sa = ((sp >> 24) * ca + 127) / 255;
                        for (int shift = 0; shift < 24; shift += 8) {
                            uint32_t sc = (((sp >> shift) & 0xFF) * ca + 127) / 255;
                            out |= blend_channel(sc, (dp >> shift) & 0xFF, 255 - sa) << shift;
                        }
                        out |= blend_channel(sa, dp >> 24, 255 - sa) << 24;
                    } else {
                        for (int shift = 0; shift < 32; shift += 8) {
                            uint32_t sc = (((sp >> shift) & 0xFF) * ca + 127) / 255;
                            out |= blend_channel(sc, (dp >> shift) & 0xFF, 255 - ca) << shift;
                        }
                    }
                    if (d.bits_per_pixel() != 32)
                        out &= 0xFFFFFF;
                    d.put(x, yy, out);
                    break;
                }
                }
            }
        });
    }
    return true;
}

}
