// Regions and the clipping of a DC.
#include "gdi/DeviceContext.h"

#include <win/errors.h>
#include <win/gdi.h>

using namespace platform::gdi;

namespace {

int complexity(const Region& r)
{
    if (r.is_empty())
        return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<RegionObject> find_region(HRGN handle)
{
    return FindObject<RegionObject>(handle, ObjectKind::Region);
}

RECT normalised(int left, int top, int right, int bottom)
{
    return RECT { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

// A logical rectangle in device units relative to the DC's origin.
RECT to_device(DeviceContext& dc, const RECT& r)
{
    RECT t = dc.to_target(r);
    POINT o = dc.origin();
    return RECT { t.left - o.x, t.top - o.y, t.right - o.x, t.bottom - o.y };
}

// The DC's clip in device units; without a clip region, everything the DC can reach.
Region current_clip(DeviceContext& dc)
{
    if (dc.state().clip)
        return *dc.state().clip;
    Region all = dc.clip_region();
    all.offset(-dc.origin().x, -dc.origin().y);
    return all;
}

}

PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_shared<RegionObject>();
    region->region = Region(normalised(left, top, right, bottom));
    return AddObject<HRGN>(region);
}

PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

PLATFORM_API BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    auto region = find_region(handle);
    if (!region)
        return FALSE;
    region->region = Region(normalised(left, top, right, bottom));
    return TRUE;
}

PLATFORM_API int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode)
{
    auto dst = find_region(destination);
    auto ra = find_region(a);
    if (!dst || !ra)
        return ERROR;
    Region result = ra->region;
    if (mode != RGN_COPY) {
        auto rb = find_region(b);
        if (!rb)
            return ERROR;
        switch (mode) {
        case RGN_AND:
            result.intersect(rb->region);
            break;
        case RGN_OR:
            result.unite(rb->region);
            break;
        case RGN_DIFF:
            result.subtract(rb->region);
            break;
        case RGN_XOR: {
            Region both = result;
            both.intersect(rb->region);
            result.unite(rb->region);
            result.subtract(both);
            break;
        }
        default:
            return ERROR;
        }
    }
    dst->region = std::move(result);
    return complexity(dst->region);
}

PLATFORM_API int GetRgnBox(HRGN handle, LPRECT rect)
{
    auto region = find_region(handle);
    if (!region || !rect)
        return ERROR;
    *rect = region->region.bounds();
    return complexity(region->region);
}

PLATFORM_API int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = find_region(handle);
    if (!region)
        return ERROR;
    region->region.offset(dx, dy);
    return complexity(region->region);
}

PLATFORM_API BOOL PtInRegion(HRGN handle, int x, int y)
{
    auto region = find_region(handle);
    return region && region->region.contains(x, y);
}

PLATFORM_API BOOL RectInRegion(HRGN handle, const RECT* rect)
{
    auto region = find_region(handle);
    return region && rect && region->region.intersects(*rect);
}

PLATFORM_API BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = find_region(a);
    auto rb = find_region(b);
    return ra && rb && ra->region == rb->region;
}

PLATFORM_API int SelectClipRgn(HDC dc, HRGN handle)
{
    auto context = FindDC(dc);
    if (!context)
        return ERROR;
    if (!handle) {
        context->set_clip(std::nullopt);
        return SIMPLEREGION;
    }
    auto region = find_region(handle);
    if (!region)
        return ERROR;
    // The DC keeps its own copy; the caller may delete the region at once.
    context->set_clip(region->region);
    return complexity(context->clip_region());
}

PLATFORM_API int GetClipRgn(HDC dc, HRGN handle)
{
    auto context = FindDC(dc);
    auto region = find_region(handle);
    if (!context || !region)
        return -1;
    if (!context->state().clip)
        return 0;
    region->region = *context->state().clip;
    return 1;
}

PLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto context = FindDC(dc);
    if (!context)
        return ERROR;
    Region clip = current_clip(*context);
    clip.intersect(to_device(*context, normalised(left, top, right, bottom)));
    context->set_clip(std::move(clip));
    return complexity(context->clip_region());
}

PLATFORM_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto context = FindDC(dc);
    if (!context)
        return ERROR;
    Region clip = current_clip(*context);
    clip.subtract(to_device(*context, normalised(left, top, right, bottom)));
    context->set_clip(std::move(clip));
    return complexity(context->clip_region());
}

PLATFORM_API BOOL RectVisible(HDC dc, const RECT* rect)
{
    auto context = FindDC(dc);
    if (!context || !rect)
        return FALSE;
    RECT r = context->to_target(normalised(rect->left, rect->top, rect->right, rect->bottom));
    return context->clip_region().intersects(r) ? TRUE : FALSE;
}

PLATFORM_API BOOL PtVisible(HDC dc, int x, int y)
{
    auto context = FindDC(dc);
    if (!context)
        return FALSE;
    POINT p = context->to_target(x, y);
    return context->clip_region().contains(p.x, p.y) ? TRUE : FALSE;
}

PLATFORM_API int GetClipBox(HDC dc, LPRECT rect)
{
    auto context = FindDC(dc);
    if (!context || !rect)
        return ERROR;
    const Region& clip = context->clip_region();
    RECT b = clip.bounds();
    // Back to logical coordinates.
    POINT zero = context->to_target(0, 0);
    *rect = RECT { b.left - zero.x, b.top - zero.y, b.right - zero.x, b.bottom - zero.y };
    return complexity(clip);
}

PLATFORM_API BOOL FillRgn(HDC dc, HRGN handle, HBRUSH brush_handle)
{
    auto context = FindDC(dc);
    auto region = find_region(handle);
    auto brush = FindObject<Brush>(brush_handle, ObjectKind::Brush);
    if (!context || !region || !brush)
        return FALSE;
    if (brush->null)
        return TRUE;
    POINT zero = context->to_target(0, 0);
    for (RECT r : region->region.rects()) {
        r.left += zero.x;
        r.right += zero.x;
        r.top += zero.y;
        r.bottom += zero.y;
        context->fill_rect(r, pixel_from_colorref(brush->colour));
    }
    return TRUE;
}
