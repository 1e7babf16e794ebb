// Icons and cursors.
#include "gdi/DeviceContext.h"
#include "gdi/Icon.h"
#include "gdi/IconGroup.h"

#include <win/errors.h>
#include <win/gdi.h>

#include <map>
#include <mutex>
#include <vector>

using namespace platform::gdi;

namespace {

struct CursorState {
    std::mutex lock;
    HCURSOR current { nullptr };
    std::vector<HCURSOR> changes;
};

CursorState& cursors()
{
    static auto* s = new CursorState;
    return *s;
}

// The system's cursors and icons, drawn once: an arrow, an hourglass and friends.
HICON system_image(uintptr_t id, bool cursor)
{
    static std::mutex lock;
    static auto* made = new std::map<std::pair<uintptr_t, bool>, HICON>;
    std::lock_guard guard(lock);
    auto key = std::make_pair(id, cursor);
    auto it = made->find(key);
    if (it != made->end())
        return it->second;
    const int size = 32;
    std::vector<uint32_t> argb(static_cast<size_t>(size * size), 0);
    auto set = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < size && y < size)
            argb[static_cast<size_t>(y * size + x)] = c;
    };
    uint32_t black = 0xFF000000, white = 0xFFFFFFFF;
    if (cursor && id == 32514) { // hourglass
        for (int y = 2; y < 30; ++y) {
            int half = y < 16 ? 14 - y : y - 16;
            for (int x = 16 - half - 1; x <= 16 + half; ++x)
                set(x, y, (x == 16 - half - 1 || x == 16 + half || y == 2 || y == 29) ? black : white);
        }
    } else if (cursor) { // arrow and everything else
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x <= y / 2 + 1 && x < 12; ++x)
                set(x, y, (x == 0 || x == y / 2 + 1 || y == 19) ? black : white);
    } else {
        uint32_t fill = id == 32513 ? 0xFFCC0000 : id == 32515 ? 0xFFFFCC00 : 0xFF0055CC;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
                int r2 = dx * dx + dy * dy;
                if (r2 <= (size - 2) * (size - 2))
                    set(x, y, r2 >= (size - 4) * (size - 4) ? black : fill);
            }
    }
    auto icon = Icon::from_pixels(size, size, std::move(argb));
    if (cursor)
        icon->set_cursor(POINT { id == 32514 ? 16 : 0, id == 32514 ? 16 : 0 });
    icon->make_stock();
    HICON handle = AddObject<HICON>(icon);
    (*made)[key] = handle;
    return handle;
}

}

namespace platform::gdi {

// Every SetCursor call in order, for tests.
std::vector<HCURSOR> CursorChanges()
{
    std::lock_guard guard(cursors().lock);
    return cursors().changes;
}

}

PLATFORM_API HICON CreateIconIndirect(PICONINFO info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = Icon::from_bitmaps(info->hbmColor, info->hbmMask);
    if (!icon) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!info->fIcon)
        icon->set_cursor(POINT { static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot) });
    return AddObject<HICON>(icon);
}

PLATFORM_API HICON CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL is_icon, DWORD, int width, int height,
                                            UINT)
{
    // Cursor images start with their hot spot.
    size_t skip = is_icon ? 0 : 4;
    if (!bits || size <= skip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = Icon::from_image(bits + skip, size - skip);
    if (icon && width > 0 && height > 0)
        icon = icon->scaled(width, height);
    if (!icon) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!is_icon)
        icon->set_cursor(POINT { bits[0] | (bits[1] << 8), bits[2] | (bits[3] << 8) });
    return AddObject<HICON>(icon);
}

PLATFORM_API int LookupIconIdFromDirectoryEx(PBYTE directory, BOOL, int width, int height, UINT)
{
    if (!directory)
        return 0;
    // The directory's length is not given: it is read from its own count.
    size_t count = directory[4] | (directory[5] << 8);
    auto group = IconGroup::parse(directory, 6 + count * 14);
    if (!group)
        return 0;
    const auto* entry = group->best(width > 0 ? width : 32, height > 0 ? height : 32);
    return entry ? static_cast<int>(entry->id_or_offset) : 0;
}

PLATFORM_API BOOL DestroyIcon(HICON handle)
{
    auto icon = FindIcon(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!icon->is_stock())
        Objects().remove(handle);
    return TRUE;
}

PLATFORM_API BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

PLATFORM_API BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    auto icon = FindIcon(handle);
    if (!icon || !info)
        return FALSE;
    info->fIcon = icon->is_icon();
    info->xHotspot = static_cast<DWORD>(icon->is_icon() ? icon->width() / 2 : icon->hotspot().x);
    info->yHotspot = static_cast<DWORD>(icon->is_icon() ? icon->height() / 2 : icon->hotspot().y);
    icon->to_bitmaps(info->hbmColor, info->hbmMask);
    return info->hbmColor && info->hbmMask;
}

PLATFORM_API BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH background,
                             UINT flags)
{
    auto context = FindDC(dc);
    auto icon = FindIcon(handle);
    if (!context || !icon)
        return FALSE;
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? 32 : icon->width();
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? 32 : icon->height();
    if ((flags & DI_NORMAL) == 0)
        flags |= DI_NORMAL;
    if (background) {
        auto brush = FindObject<Brush>(background, ObjectKind::Brush);
        if (brush && !brush->null)
            context->fill_rect(context->to_target(RECT { x, y, x + width, y + height }),
                               pixel_from_colorref(brush->colour));
    }
    icon->draw(*context, x, y, width, height, flags);
    return TRUE;
}

PLATFORM_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

PLATFORM_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name)
{
    if (module)
        return LoadModuleCursor(module, name);
    if (!IS_INTRESOURCE(name))
        return nullptr;
    auto id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32650)
        return nullptr;
    return system_image(id, true);
}

PLATFORM_API HCURSOR SetCursor(HCURSOR cursor)
{
    std::lock_guard guard(cursors().lock);
    HCURSOR previous = cursors().current;
    cursors().current = cursor;
    cursors().changes.push_back(cursor);
    return previous;
}

PLATFORM_API HCURSOR GetCursor(void)
{
    std::lock_guard guard(cursors().lock);
    return cursors().current;
}

namespace platform::gdi {

HICON SystemIcon(uintptr_t id)
{
    if (id < 32512 || id > 32520)
        return nullptr;
    return system_image(id, false);
}

}
