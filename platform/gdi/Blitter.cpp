#include "gdi/Blitter.h"

#include "gdi/PixelSpans.h"
#include "gdi/Raster.h"

#include <win/errors.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gdi {

namespace {

// start + j * source / count for each j below count, stepped without a division each; from the
// far end when mirrored.
std::vector<int> SourceSteps(int count, int source, bool mirrored, int start)
{
    std::vector<int> steps(static_cast<size_t>(count));
    for (int j = 0, whole = 0, part = 0; j < count; ++j) {
        steps[static_cast<size_t>(mirrored ? count - 1 - j : j)] = start + whole;
        whole += source / count;
        part += source % count;
        if (part >= count) {
            part -= count;
            ++whole;
        }
    }
    return steps;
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
    // A blend reads only pixels its source has: a source rectangle reaching past them is refused.
    const RECT f = m_src->to_target(from);
    const PixelBuffer& s = m_src->target();
    if (std::min(f.left, f.right) < 0 || std::min(f.top, f.bottom) < 0 || std::max(f.left, f.right) > s.width()
        || std::max(f.top, f.bottom) > s.height()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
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
    int width = to.right - to.left;
    // Whole rows packed in both bitmaps and nothing clipped: one copy for all of them.
    if (!same && rows > 0 && d.packed_rows(to.left, width) && s.packed_rows(from.x, width) && m_dst.unclipped(to)) {
        std::memcpy(d.row(to.top), s.row(from.y), static_cast<size_t>(width) * bytes * static_cast<size_t>(rows));
        return true;
    }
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

    // An unstretched 32-bit source row is read in place by a 32-bit colour destination.
    bool in_place = uses_source && !stretched && s->bits_per_pixel() == 32 && d.bits_per_pixel() == 32;
    // The source column under each destination column and, stretched, the source row under each
    // row, worked out once for the whole blit. A row read in place needs no columns: an
    // unstretched source was cut to its bitmap above.
    std::vector<int> columns = uses_source && !in_place ? SourceSteps(dw, stretched ? sw : dw, mirror_x, f.left) : std::vector<int> {};
    std::vector<int> rows = uses_source && stretched ? SourceSteps(dh, sh, mirror_y, f.top) : std::vector<int> {};
    bool all_inside = true;
    for (int sx : columns)
        all_inside = all_inside && sx >= 0 && sx < s->width();
    // A stretched copy between two 32-bit bitmaps gathers straight into the destination; a whole
    // row that takes the same source row as the one above it is that row copied.
    if (mode == Mode::Raster && m_code == 0xCC && stretched && all_inside && s->bits() != d.bits() && s->bits_per_pixel() == 32
        && d.bits_per_pixel() == 32) {
        const bool whole_rows = m_dst.unclipped(t);
        const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(t.left) * 4;
        for (int k = 0, gathered = -1; k < dh; ++k) {
            const int y = t.top + k, sy = rows[static_cast<size_t>(k)];
            if (sy < 0 || sy >= s->height())
                continue;
            if (!whole_rows) {
                m_dst.for_each_clipped(y, t.left, t.right, [&](int yy, int a, int b) {
                    spans::gather(s->row(sy), columns.data() + (a - t.left), d.row(yy) + static_cast<std::ptrdiff_t>(a) * 4, b - a, s->width());
                });
            } else if (gathered == k - 1 && gathered >= 0 && sy == rows[static_cast<size_t>(gathered)]) {
                std::memcpy(d.row(y) + left, d.row(y - 1) + left, static_cast<size_t>(dw) * 4);
            } else {
                spans::gather(s->row(sy), columns.data(), d.row(y) + left, dw, s->width());
            }
            gathered = k;
        }
        return true;
    }

    bool same = m_src && s->bits() == d.bits();
    bool upward = same && t.top > f.top;
    int gathered_row = -1;
    auto apply = [&](uint8_t* out, const uint8_t* in, int count) {
        switch (mode) {
        case Mode::Raster:
            spans::raster(m_code, pattern, in, out, count);
            break;
        case Mode::ColourKey:
            spans::colour_key(in, out, count, m_key);
            break;
        case Mode::Alpha:
            spans::blend(in, out, count, m_blend.SourceConstantAlpha, (m_blend.AlphaFormat & AC_SRC_ALPHA) != 0);
            break;
        }
    };
    // Whole rows packed in both bitmaps and nothing clipped: one span for all of them.
    if (!dst_mono && !same && (!uses_source || (in_place && all_inside && s->packed_rows(f.left, dw)))
        && m_dst.one_span(t)) {
        apply(d.row(t.top), uses_source ? s->row(f.top) : nullptr, dw * dh);
        return true;
    }
    std::vector<uint32_t> row(static_cast<size_t>(dw));
    std::vector<uint8_t> present(static_cast<size_t>(dw), 1);
    for (int i = 0; i < dh; ++i) {
        int k = upward ? dh - 1 - i : i;
        int y = t.top + k;
        int sy = stretched && uses_source ? rows[static_cast<size_t>(k)] : f.top + k;
        if (uses_source && (sy < 0 || sy >= s->height()))
            continue;
        // The source pixel of the destination's first column; null without a source.
        const uint8_t* source = nullptr;
        if (in_place && !same) {
            source = s->row(sy) + static_cast<std::ptrdiff_t>(f.left) * 4;
        } else if (in_place) {
            // Read the whole source row before writing, so overlapping copies within one bitmap work.
            s->read_span(sy, f.left, dw, row.data());
            source = reinterpret_cast<const uint8_t*>(row.data());
        } else if (uses_source) {
            // Stretched taller, rows repeat: one read from another bitmap serves them all.
            if (same || sy != gathered_row) {
                const uint8_t* source_row = s->row(sy);
                if (s->bits_per_pixel() == 32 && all_inside) {
                    spans::gather(source_row, columns.data(), reinterpret_cast<uint8_t*>(row.data()), dw, s->width());
                } else {
                    for (size_t j = 0; j < columns.size(); ++j) {
                        int sx = columns[j];
                        bool inside = sx >= 0 && sx < s->width();
                        present[j] = inside;
                        row[j] = !inside ? 0 : source_pixel(sx, sy);
                    }
                }
                gathered_row = sy;
            }
            source = reinterpret_cast<const uint8_t*>(row.data());
        }
        if (mode == Mode::Raster && dst_mono) {
            m_dst.for_each_clipped(y, t.left, t.right, [&](int yy, int a, int b) {
                for (int x = a; x < b; ++x) {
                    size_t j = static_cast<size_t>(x - t.left);
                    if (uses_source && !present[j])
                        continue;
                    uint32_t sp = uses_source ? row[j] & 0xFFFFFF : 0;
                    uint32_t sm = uses_source ? (src_mono ? (sp == s->palette(1) ? ~0u : 0u) : (sp == src_bk ? ~0u : 0u)) : 0u;
                    uint32_t pm = d.mono_index(pattern) ? ~0u : 0u;
                    uint32_t dm = d.mono_index(d.get(x, yy)) ? ~0u : 0u;
                    d.put_index(x, yy, static_cast<int>(RasterOp(m_code, pm, sm, dm) & 1));
                }
            });
            continue;
        }
        m_dst.for_each_clipped(y, t.left, t.right, [&](int yy, int a, int b) {
            auto source_at = [&](int x) { return source ? source + static_cast<std::ptrdiff_t>(x - t.left) * 4 : nullptr; };
            d.change_span(yy, a, b - a, [&](uint8_t* out) {
                if (!uses_source || all_inside) {
                    apply(out, source_at(a), b - a);
                    return;
                }
                // Runs of columns that have a source pixel; the others are left alone.
                for (int x = a; x < b;) {
                    if (!present[static_cast<size_t>(x - t.left)]) {
                        ++x;
                        continue;
                    }
                    int end = x + 1;
                    while (end < b && present[static_cast<size_t>(end - t.left)])
                        ++end;
                    apply(out + static_cast<std::ptrdiff_t>(x - a) * 4, source_at(x), end - x);
                    x = end;
                }
            });
        });
    }
    return true;
}

}
