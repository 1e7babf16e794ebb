// Pens, brushes, shapes, pixels, gradients and pattern blits.
#include "gdi/DeviceContext.h"
#include "gdi/Painter.h"
#include "gdi/PixelSpans.h"
#include "gdi/Raster.h"

#include <win/errors.h>
#include <win/gdi.h>

#include <algorithm>
#include <vector>

using namespace platform::gdi;

namespace {

// The system colours a brush handle of (COLOR_x + 1) stands for.
bool system_colour(uintptr_t index, COLORREF& out)
{
    switch (index) {
    case 5: // window
        out = RGB(255, 255, 255);
        return true;
    case 8: // window text
    case 18: // button text
        out = RGB(0, 0, 0);
        return true;
    case 13: // highlight
        out = RGB(0, 0, 128);
        return true;
    case 14: // highlight text
    case 20: // button highlight
        out = RGB(255, 255, 255);
        return true;
    case 15: // button face
        out = RGB(192, 192, 192);
        return true;
    case 16: // button shadow
    case 17: // grey text
        out = RGB(128, 128, 128);
        return true;
    default:
        return false;
    }
}

std::shared_ptr<Brush> find_brush(HBRUSH handle)
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    COLORREF colour;
    if (value > 0 && value <= 32 && system_colour(value - 1, colour))
        return std::make_shared<Brush>(colour);
    return FindObject<Brush>(handle, ObjectKind::Brush);
}

template<typename F>
BOOL paint(HDC dc, F&& f)
{
    auto context = FindDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Painter painter(*context);
    f(painter, *context);
    return TRUE;
}

}

PLATFORM_API HPEN CreatePen(int style, int width, COLORREF colour)
{
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)
        style = PS_SOLID;
    // Styled pens wider than one pixel draw solid, as on the platform.
    if (width > 1 && style != PS_NULL)
        style = PS_SOLID;
    return AddObject<HPEN>(std::make_shared<Pen>(style, width, colour & 0xFFFFFF));
}

PLATFORM_API HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

PLATFORM_API HBRUSH CreateSolidBrush(COLORREF colour)
{
    return AddObject<HBRUSH>(std::make_shared<Brush>(colour & 0xFFFFFF));
}

PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush_handle)
{
    auto brush = find_brush(brush_handle);
    if (!rect || !brush)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext&) { p.fill_rect(*rect, *brush); });
}

PLATFORM_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush_handle)
{
    auto brush = find_brush(brush_handle);
    if (!rect || !brush)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext&) {
        const RECT& r = *rect;
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        p.fill_rect(RECT { r.left, r.top, r.right, r.top + 1 }, *brush);
        p.fill_rect(RECT { r.left, r.bottom - 1, r.right, r.bottom }, *brush);
        p.fill_rect(RECT { r.left, r.top, r.left + 1, r.bottom }, *brush);
        p.fill_rect(RECT { r.right - 1, r.top, r.right, r.bottom }, *brush);
    });
}

PLATFORM_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return paint(dc, [&](Painter& p, DeviceContext&) { p.rectangle(RECT { left, top, right, bottom }); });
}

PLATFORM_API BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    return paint(dc, [&](Painter& p, DeviceContext&) { p.round_rect(RECT { left, top, right, bottom }, width, height); });
}

PLATFORM_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return paint(dc, [&](Painter& p, DeviceContext&) { p.ellipse(RECT { left, top, right, bottom }); });
}

PLATFORM_API BOOL Polygon(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext&) { p.polygon(points, count); });
}

PLATFORM_API BOOL Polyline(HDC dc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext&) { p.polyline(points, count); });
}

PLATFORM_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    return paint(dc, [&](Painter&, DeviceContext& c) {
        if (previous)
            *previous = c.state().position;
        c.state().position = POINT { x, y };
    });
}

PLATFORM_API BOOL LineTo(HDC dc, int x, int y)
{
    return paint(dc, [&](Painter& p, DeviceContext&) { p.line_to(x, y); });
}

PLATFORM_API int SetPolyFillMode(HDC dc, int mode)
{
    auto context = FindDC(dc);
    if (!context || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(context->state().poly_fill_mode, mode);
}

PLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    auto context = FindDC(dc);
    if (!context)
        return CLR_INVALID;
    POINT p = context->to_target(x, y);
    if (!context->clip_region().contains(p.x, p.y))
        return CLR_INVALID;
    PixelBuffer& t = context->target();
    t.put(p.x, p.y, pixel_from_colorref(colour));
    return colorref_from_pixel(t.get(p.x, p.y) & 0xFFFFFF);
}

PLATFORM_API COLORREF GetPixel(HDC dc, int x, int y)
{
    auto context = FindDC(dc);
    if (!context)
        return CLR_INVALID;
    POINT p = context->to_target(x, y);
    if (!context->clip_region().contains(p.x, p.y))
        return CLR_INVALID;
    return colorref_from_pixel(context->target().get(p.x, p.y) & 0xFFFFFF);
}

PLATFORM_API BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext&) { p.focus_rect(*rect); });
}

PLATFORM_API BOOL GradientFill(HDC dc, PTRIVERTEX vertices, ULONG vertex_count, PVOID mesh, ULONG mesh_count,
                               ULONG mode)
{
    auto context = FindDC(dc);
    if (!context || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V))
        return FALSE;
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < mesh_count; ++i) {
        if (rects[i].UpperLeft >= vertex_count || rects[i].LowerRight >= vertex_count)
            return FALSE;
        const TRIVERTEX& a = vertices[rects[i].UpperLeft];
        const TRIVERTEX& b = vertices[rects[i].LowerRight];
        RECT r = context->to_target(RECT { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                           std::max(a.y, b.y) });
        // Colours run from the first vertex to the second along the gradient's direction.
        bool vertical = mode == GRADIENT_FILL_RECT_V;
        const TRIVERTEX& from = (vertical ? a.y <= b.y : a.x <= b.x) ? a : b;
        const TRIVERTEX& to = &from == &a ? b : a;
        int n = vertical ? r.bottom - r.top : r.right - r.left;
        auto colour = [&](int k) {
            auto channel = [&](COLOR16 c0, COLOR16 c1) {
                int64_t v = c0 + (static_cast<int64_t>(c1) - c0) * k / n;
                return static_cast<uint32_t>(v >> 8);
            };
            return (channel(from.Red, to.Red) << 16) | (channel(from.Green, to.Green) << 8) | channel(from.Blue, to.Blue);
        };
        if (vertical) {
            for (int k = 0; k < n; ++k)
                context->fill_span(r.top + k, r.left, r.right, colour(k));
            continue;
        }
        // Across: one row of colours, for the columns the target has, copied onto every row.
        PixelBuffer& t = context->target();
        int left = std::max<int>(r.left, 0), right = std::min<int>(r.right, t.width());
        if (left >= right)
            continue;
        std::vector<uint32_t> colours(static_cast<size_t>(right - left));
        for (int x = left; x < right; ++x)
            colours[static_cast<size_t>(x - left)] = colour(x - r.left);
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, t.height()); ++y)
            context->for_each_clipped(y, left, right, [&](int yy, int a, int b) {
                t.write_span(yy, a, b - a, colours.data() + (a - left));
            });
    }
    return TRUE;
}

PLATFORM_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    auto context = FindDC(dc);
    if (!context)
        return FALSE;
    uint8_t code = RasterCode(rop);
    if (RasterUsesSource(code))
        return FALSE;
    RECT r = context->to_target(RECT { std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
                                       std::max(y, y + height) });
    uint32_t pattern = context->state().brush->null ? 0 : pixel_from_colorref(context->state().brush->colour);
    PixelBuffer& t = context->target();
    // Whole rows packed and nothing clipped: one span for all of them, as the blits do.
    if (context->one_span(r)) {
        spans::raster(code, pattern, nullptr, t.row(r.top), (r.right - r.left) * (r.bottom - r.top));
        return TRUE;
    }
    for (int row = r.top; row < r.bottom; ++row)
        context->for_each_clipped(row, r.left, r.right, [&](int yy, int a, int b) {
            if (t.bits_per_pixel() == 32) {
                spans::raster(code, pattern, nullptr, t.row(yy) + static_cast<std::ptrdiff_t>(a) * 4, b - a);
                return;
            }
            for (int xx = a; xx < b; ++xx)
                t.put(xx, yy, RasterOp(code, pattern, 0, t.get(xx, yy)) & 0xFFFFFF);
        });
    return TRUE;
}

PLATFORM_API BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    if (!rect || type != DFC_SCROLL)
        return FALSE;
    return paint(dc, [&](Painter& p, DeviceContext& c) {
        RECT r = *rect;
        if (r.right - r.left < 2 || r.bottom - r.top < 2)
            return;
        bool pushed = (state & DFCS_PUSHED) != 0;
        p.fill_rect(r, Brush(RGB(192, 192, 192)));
        Brush light(RGB(255, 255, 255)), dark(RGB(128, 128, 128)), black(RGB(0, 0, 0));
        const Brush& top_left = pushed ? dark : light;
        const Brush& bottom_right = pushed ? light : black;
        p.fill_rect(RECT { r.left, r.top, r.right - 1, r.top + 1 }, top_left);
        p.fill_rect(RECT { r.left, r.top, r.left + 1, r.bottom - 1 }, top_left);
        p.fill_rect(RECT { r.left, r.bottom - 1, r.right, r.bottom }, bottom_right);
        p.fill_rect(RECT { r.right - 1, r.top, r.right, r.bottom }, bottom_right);
        if (!pushed) {
            p.fill_rect(RECT { r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1 }, dark);
            p.fill_rect(RECT { r.right - 2, r.top + 1, r.right - 1, r.bottom - 1 }, dark);
        }
        // The arrow: a downward triangle centred in the face.
        int w = r.right - r.left, h = r.bottom - r.top;
        int size = std::max(1, std::min(w, h) / 4);
        int cx = r.left + w / 2 + (pushed ? 1 : 0);
        int top = r.top + (h - size) / 2 + (pushed ? 1 : 0);
        const Brush& arrow = (state & DFCS_INACTIVE) ? dark : black;
        (void)c;
        for (int i = 0; i < size; ++i)
            p.fill_rect(RECT { cx - size + i, top + i, cx + size - i - 1 + 1, top + i + 1 }, arrow);
    });
}
