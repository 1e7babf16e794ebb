// Device contexts, object selection and the DC's drawing state.
#include "gdi/DeviceContext.h"
#include "gdi/Font.h"
#include "gdi/StockObjects.h"

#include "display/Screen.h"

#include <win/errors.h>
#include <win/gdi.h>

#include <algorithm>
#include <cstring>
#include <utility>

using namespace platform::gdi;

namespace {

DWORD object_type(const GdiObject& o)
{
    switch (o.kind()) {
    case ObjectKind::Pen:
        return OBJ_PEN;
    case ObjectKind::Brush:
        return OBJ_BRUSH;
    case ObjectKind::Font:
        return OBJ_FONT;
    case ObjectKind::Bitmap:
        return OBJ_BITMAP;
    case ObjectKind::Region:
        return OBJ_REGION;
    default:
        return 0;
    }
}

template<typename F>
auto with_dc(HDC dc, F&& f, decltype(f(std::declval<DeviceContext&>())) failure)
{
    auto context = FindDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return f(*context);
}

}

PLATFORM_API HDC CreateCompatibleDC(HDC dc)
{
    if (dc && !FindDC(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<HDC>(DeviceContexts().add(DeviceContext::in_memory()));
}

PLATFORM_API BOOL DeleteDC(HDC dc)
{
    auto context = FindDC(dc);
    if (!context || !context->is_memory()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The selected bitmap stays valid: its handle lives in the object table.
    DeviceContexts().remove(dc);
    return TRUE;
}

PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle)
{
    auto context = FindDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto object = Objects().find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& s = context->state();
    switch (object->kind()) {
    case ObjectKind::Pen: {
        HGDIOBJ previous = s.pen.get();
        s.pen = std::static_pointer_cast<Pen>(object);
        return previous;
    }
    case ObjectKind::Brush: {
        HGDIOBJ previous = s.brush.get();
        s.brush = std::static_pointer_cast<Brush>(object);
        return previous;
    }
    case ObjectKind::Font: {
        HGDIOBJ previous = s.font.get();
        s.font = std::static_pointer_cast<Font>(object);
        return previous;
    }
    case ObjectKind::Bitmap: {
        if (!context->is_memory())
            return nullptr;
        HGDIOBJ previous = s.bitmap.get();
        context->select_bitmap(std::static_pointer_cast<Bitmap>(object));
        return previous;
    }
    case ObjectKind::Region: {
        auto region = std::static_pointer_cast<RegionObject>(object);
        context->set_clip(region->region);
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(region->region.rects().size() > 1 ? COMPLEXREGION
                                                                   : region->region.is_empty()   ? NULLREGION
                                                                                                 : SIMPLEREGION));
    }
    default:
        return nullptr;
    }
}

PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    return with_dc(
        dc,
        [&](DeviceContext& c) -> HGDIOBJ {
            switch (type) {
            case OBJ_PEN:
                return c.state().pen.get();
            case OBJ_BRUSH:
                return c.state().brush.get();
            case OBJ_FONT:
                return c.state().font.get();
            case OBJ_BITMAP:
                return c.state().bitmap.get();
            default:
                return nullptr;
            }
        },
        static_cast<HGDIOBJ>(nullptr));
}

PLATFORM_API BOOL DeleteObject(HGDIOBJ handle)
{
    auto object = Objects().find(handle);
    if (!object || object->kind() == ObjectKind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->is_stock())
        return TRUE;
    // A DC that still has it selected keeps it alive until it selects something else.
    Objects().remove(handle);
    return TRUE;
}

PLATFORM_API HGDIOBJ GetStockObject(int index)
{
    return StockObject(index).get();
}

PLATFORM_API DWORD GetObjectType(HGDIOBJ handle)
{
    if (auto dc = FindDC(static_cast<HDC>(handle)))
        return dc->is_memory() ? OBJ_MEMDC : OBJ_DC;
    auto object = Objects().find(handle);
    return object ? object_type(*object) : 0;
}

PLATFORM_API int GetObjectW(HGDIOBJ handle, int size, LPVOID out)
{
    auto object = Objects().find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto copy = [&](const auto& value) {
        int n = static_cast<int>(sizeof(value));
        if (!out)
            return n;
        n = std::min(n, size);
        if (n <= 0)
            return 0;
        std::memcpy(out, &value, static_cast<size_t>(n));
        return n;
    };
    switch (object->kind()) {
    case ObjectKind::Pen: {
        auto& p = static_cast<Pen&>(*object);
        LOGPEN lp { static_cast<UINT>(p.style), POINT { p.width, 0 }, p.colour };
        return copy(lp);
    }
    case ObjectKind::Brush: {
        auto& b = static_cast<Brush&>(*object);
        LOGBRUSH lb { static_cast<UINT>(b.null ? BS_NULL : BS_SOLID), b.colour, 0 };
        return copy(lb);
    }
    case ObjectKind::Font:
        return copy(static_cast<Font&>(*object).logfont());
    case ObjectKind::Bitmap: {
        auto& b = static_cast<Bitmap&>(*object);
        if (b.is_section() && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds;
            b.describe(ds);
            return copy(ds);
        }
        BITMAP bm;
        b.describe(bm);
        return copy(bm);
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
}

PLATFORM_API int GetDeviceCaps(HDC dc, int index)
{
    if (!FindDC(dc))
        return 0;
    const auto& screen = platform::display::Screen();
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return screen.width;
    case VERTRES:
        return screen.height;
    case HORZSIZE:
        return screen.width * 254 / (screen.dpi * 10);
    case VERTSIZE:
        return screen.height * 254 / (screen.dpi * 10);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return screen.dpi;
    default:
        return 0;
    }
}

PLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    return with_dc(
        dc, [&](DeviceContext& c) { return std::exchange(c.state().text_colour, colour); },
        static_cast<COLORREF>(CLR_INVALID));
}

PLATFORM_API COLORREF GetTextColor(HDC dc)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.state().text_colour; }, static_cast<COLORREF>(CLR_INVALID));
}

PLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    return with_dc(
        dc, [&](DeviceContext& c) { return std::exchange(c.state().bk_colour, colour); },
        static_cast<COLORREF>(CLR_INVALID));
}

PLATFORM_API COLORREF GetBkColor(HDC dc)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.state().bk_colour; }, static_cast<COLORREF>(CLR_INVALID));
}

PLATFORM_API int SetBkMode(HDC dc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return with_dc(dc, [&](DeviceContext& c) { return std::exchange(c.state().bk_mode, mode); }, 0);
}

PLATFORM_API int GetBkMode(HDC dc)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.state().bk_mode; }, 0);
}

PLATFORM_API UINT SetTextAlign(HDC dc, UINT align)
{
    return with_dc(dc, [&](DeviceContext& c) { return std::exchange(c.state().text_align, align); },
                   static_cast<UINT>(GDI_ERROR));
}

PLATFORM_API UINT GetTextAlign(HDC dc)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.state().text_align; }, static_cast<UINT>(GDI_ERROR));
}

PLATFORM_API int SaveDC(HDC dc)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.save(); }, 0);
}

PLATFORM_API BOOL RestoreDC(HDC dc, int saved)
{
    return with_dc(dc, [&](DeviceContext& c) { return c.restore(saved) ? TRUE : FALSE; }, FALSE);
}

PLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return with_dc(
        dc,
        [&](DeviceContext& c) {
            if (previous)
                *previous = c.state().viewport_origin;
            c.state().viewport_origin = POINT { x, y };
            return TRUE;
        },
        FALSE);
}

PLATFORM_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return with_dc(
        dc,
        [&](DeviceContext& c) {
            if (previous)
                *previous = c.state().viewport_origin;
            c.state().viewport_origin.x += dx;
            c.state().viewport_origin.y += dy;
            return TRUE;
        },
        FALSE);
}

PLATFORM_API BOOL GetViewportOrgEx(HDC dc, LPPOINT origin)
{
    return with_dc(
        dc,
        [&](DeviceContext& c) {
            if (origin)
                *origin = c.state().viewport_origin;
            return TRUE;
        },
        FALSE);
}

PLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return with_dc(
        dc,
        [&](DeviceContext& c) {
            if (previous)
                *previous = c.state().window_origin;
            c.state().window_origin = POINT { x, y };
            return TRUE;
        },
        FALSE);
}
