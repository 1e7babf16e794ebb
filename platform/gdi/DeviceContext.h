// A device context: where drawing goes (the screen surface, positioned on a window and clipped to
// its visible part, or the bitmap selected into a memory DC), the selected objects and the drawing
// state. Logical coordinates map to the target by a translation only.
#pragma once

#include "gdi/Bitmap.h"
#include "gdi/GdiObject.h"
#include "gdi/PixelBuffer.h"
#include "gdi/PixelSpans.h"
#include "gdi/Region.h"
#include "gdi/Surface.h"

#include <win/gdi.h>

#include <memory>
#include <optional>
#include <vector>

namespace platform::gdi {

class Font;

class DeviceContext {
public:
    static std::shared_ptr<DeviceContext> on_surface(Surface& surface, POINT origin, const Region& visible);
    static std::shared_ptr<DeviceContext> in_memory();

    bool is_memory() const { return m_surface == nullptr; }
    PixelBuffer& target();
    // The monochrome or section nature of what a memory DC draws into; null for the screen.
    const std::shared_ptr<Bitmap>& bitmap() const { return m_state.bitmap; }

    struct State {
        std::shared_ptr<Pen> pen;
        std::shared_ptr<Brush> brush;
        std::shared_ptr<Font> font;
        std::shared_ptr<Bitmap> bitmap;
        COLORREF text_colour { 0x000000 };
        COLORREF bk_colour { 0xFFFFFF };
        int bk_mode { OPAQUE };
        UINT text_align { TA_TOP | TA_LEFT };
        int poly_fill_mode { ALTERNATE };
        POINT viewport_origin { 0, 0 };
        POINT window_origin { 0, 0 };
        POINT position { 0, 0 };
        // In device units relative to the DC's origin, as SelectClipRgn takes it.
        std::optional<Region> clip;
    };
    State& state() { return m_state; }
    const State& state() const { return m_state; }

    int save();
    bool restore(int level);

    void select_bitmap(std::shared_ptr<Bitmap> bitmap);
    void set_clip(std::optional<Region> clip);

    // Logical to target coordinates.
    POINT to_target(int x, int y) const;
    RECT to_target(const RECT& r) const;
    // The target area drawing may touch: visible part, clip region and target bounds.
    const Region& clip_region();
    // Device units relative to the DC's origin (SelectClipRgn, GetClipRgn).
    POINT origin() const { return m_origin; }

    // Drawing in target coordinates, clipped.
    void fill_span(int y, int x0, int x1, uint32_t rgb);
    void fill_rect(const RECT& target_rect, uint32_t rgb);
    void plot(int x, int y, uint32_t rgb);
    // Whether nothing of a target rectangle is clipped away.
    bool unclipped(const RECT& r)
    {
        const auto& rects = clip_region().rects();
        return rects.size() == 1 && rects[0].left <= r.left && rects[0].top <= r.top && rects[0].right >= r.right
            && rects[0].bottom >= r.bottom;
    }
    // Whether a rectangle of a 32-bit target is whole rows packed one after another with nothing
    // clipped, so that its pixels are one span from its top row.
    bool one_span(const RECT& r)
    {
        const int width = r.right - r.left, height = r.bottom - r.top;
        return spans::fits(width, height) && target().bits_per_pixel() == 32
            && target().packed_rows(r.left, width) && unclipped(r);
    }
    // Calls f(y, x0, x1) for each clipped piece of the span.
    template<typename F>
    void for_each_clipped(int y, int x0, int x1, F&& f)
    {
        for (const RECT& r : clip_region().rects()) {
            if (y < r.top || y >= r.bottom)
                continue;
            int a = x0 > r.left ? x0 : r.left;
            int b = x1 < r.right ? x1 : r.right;
            if (a < b)
                f(y, a, b);
        }
    }

private:
    void invalidate_clip() { m_clip_valid = false; }

    Surface* m_surface { nullptr };
    PixelBuffer m_surface_pixels;
    POINT m_origin { 0, 0 };
    Region m_visible;
    State m_state;
    std::vector<State> m_saved;
    Region m_clip;
    bool m_clip_valid { false };
    int m_clip_width { 0 };
    int m_clip_height { 0 };
};

HandleTable<DeviceContext>& DeviceContexts();
std::shared_ptr<DeviceContext> FindDC(HDC dc);

}
