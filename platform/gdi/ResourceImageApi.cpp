// Icons, cursors and bitmaps loaded from a module's resources or from files.
#include "gdi/Bitmap.h"
#include "gdi/Icon.h"
#include "gdi/IconGroup.h"
#include "gdi/ResourceIcons.h"

#include "display/Screen.h"
#include "kernel/DeviceRoot.h"
#include "kernel/ResourceDirectory.h"

#include <win/errors.h>
#include <win/gdi.h>
#include <win/kernel.h>
#include <win/modules.h>
#include <win/user.h>

#include <shellapi.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace platform;
using namespace platform::gdi;

namespace {

struct Bytes {
    const uint8_t* data { nullptr };
    size_t size { 0 };
};

Bytes resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    return data ? Bytes { data, SizeofResource(module, found) } : Bytes {};
}

bool read_file(LPCWSTR path, std::vector<uint8_t>& out)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    uint8_t chunk[65536];
    DWORD n = 0;
    bool ok = true;
    while (ReadFile(file, chunk, sizeof(chunk), &n, nullptr) && n > 0) {
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > (1u << 26)) {
            ok = false;
            break;
        }
    }
    CloseHandle(file);
    return ok;
}

int default_icon_size()
{
    return 32 * platform::display::Screen().dpi / 96;
}

std::shared_ptr<Icon> finish(std::shared_ptr<Icon> icon, int width, int height, bool cursor, const uint8_t* hotspot)
{
    if (!icon)
        return nullptr;
    if (width > 0 && height > 0 && (width != icon->width() || height != icon->height()))
        icon = icon->scaled(width, height);
    if (icon && cursor)
        icon->set_cursor(hotspot ? POINT { hotspot[0] | (hotspot[1] << 8), hotspot[2] | (hotspot[3] << 8) } : POINT { 0, 0 });
    return icon;
}

// An icon or cursor image; cursor images begin with their hot spot.
std::shared_ptr<Icon> image_icon(const uint8_t* data, size_t size, bool cursor)
{
    if (cursor) {
        if (size < 4)
            return nullptr;
        return Icon::from_image(data + 4, size - 4);
    }
    return Icon::from_image(data, size);
}

// Finds a resource by name and type in a loaded module or in a module file.
using ResourceLookup = std::function<Bytes(LPCWSTR name, LPCWSTR type)>;

HICON load_icon_group(const ResourceLookup& resource, LPCWSTR name, bool cursor, int width, int height)
{
    Bytes group_bytes = resource(name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    auto group = IconGroup::parse(group_bytes.data, group_bytes.size);
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    int want_w = width > 0 ? width : default_icon_size();
    int want_h = height > 0 ? height : default_icon_size();
    const IconGroup::Entry* entry = group->best(want_w, want_h);
    Bytes image = resource(MAKEINTRESOURCEW(entry->id_or_offset), cursor ? RT_CURSOR : RT_ICON);
    auto icon = finish(image_icon(image.data, image.size, cursor), width, height, cursor,
                       cursor && image.size >= 4 ? image.data : nullptr);
    return icon ? AddObject<HICON>(icon) : nullptr;
}

HICON load_icon_resource(HMODULE module, LPCWSTR name, bool cursor, int width, int height)
{
    return load_icon_group([module](LPCWSTR n, LPCWSTR t) { return resource(module, n, t); }, name, cursor, width, height);
}

HICON load_icon_file(LPCWSTR path, bool cursor, int width, int height)
{
    std::vector<uint8_t> file;
    if (!read_file(path, file))
        return nullptr;
    auto group = IconGroup::parse(file.data(), file.size(), true);
    if (!group)
        return nullptr;
    const IconGroup::Entry* entry =
        group->best(width > 0 ? width : default_icon_size(), height > 0 ? height : default_icon_size());
    if (entry->id_or_offset > file.size() || file.size() - entry->id_or_offset < entry->bytes)
        return nullptr;
    auto icon = finish(Icon::from_image(file.data() + entry->id_or_offset, entry->bytes), width, height, false, nullptr);
    if (icon && cursor)
        icon->set_cursor(POINT { file[6 + 4] | (file[6 + 5] << 8), file[6 + 6] | (file[6 + 7] << 8) });
    return icon ? AddObject<HICON>(icon) : nullptr;
}

// A packed DIB: the info header, its colour table and the rows.
HBITMAP load_bitmap(const uint8_t* data, size_t size)
{
    if (!data || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof(header));
    if (header.biSize < sizeof(header) || header.biSize > size)
        return nullptr;
    int bpp = header.biBitCount;
    size_t colours = bpp <= 8 ? (header.biClrUsed && header.biClrUsed < (1u << bpp) ? header.biClrUsed : (1u << bpp)) : 0;
    size_t bits_offset = header.biSize + colours * 4 + (header.biCompression == BI_BITFIELDS ? 12 : 0);
    if (bits_offset > size || header.biWidth <= 0 || header.biWidth > 32768 || header.biHeight == 0
        || header.biHeight < -32768 || header.biHeight > 32768)
        return nullptr;
    size_t stride = static_cast<size_t>((header.biWidth * bpp + 31) / 32) * 4;
    size_t rows = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
    if (size - bits_offset < stride * rows)
        return nullptr;
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    std::memcpy(info.data(), data, sizeof(BITMAPINFOHEADER));
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), data + header.biSize, colours * 4);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // Palette pictures become 32-bit sections; 1, 24 and 32 bits keep their layout.
    BITMAPINFO target = *bmi;
    if (bpp != 1 && bpp != 24 && bpp != 32) {
        target.bmiHeader.biBitCount = 32;
        target.bmiHeader.biClrUsed = 0;
    }
    target.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, bpp == 1 ? bmi : &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    int copied = SetDIBits(dc, bitmap, 0, static_cast<UINT>(rows), data + bits_offset, bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (copied != static_cast<int>(rows)) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

}

PLATFORM_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & LR_DEFAULTSIZE) {
        width = width ? width : default_icon_size();
        height = height ? height : default_icon_size();
    }
    switch (type) {
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        bool cursor = type == IMAGE_CURSOR;
        if (flags & LR_LOADFROMFILE)
            return load_icon_file(name, cursor, width, height);
        if (!module) {
            HICON system = cursor ? LoadCursorW(nullptr, name) : SystemIcon(reinterpret_cast<uintptr_t>(name));
            if (!system || (width <= 0 && height <= 0))
                return system;
            auto icon = FindIcon(system);
            auto scaled = icon ? icon->scaled(width > 0 ? width : icon->width(), height > 0 ? height : icon->height()) : nullptr;
            return scaled ? AddObject<HICON>(scaled) : nullptr;
        }
        return load_icon_resource(module, name, cursor, width, height);
    }
    case IMAGE_BITMAP: {
        if (flags & LR_LOADFROMFILE) {
            std::vector<uint8_t> file;
            if (!read_file(name, file) || file.size() < 14 || file[0] != 'B' || file[1] != 'M')
                return nullptr;
            return load_bitmap(file.data() + 14, file.size() - 14);
        }
        Bytes bytes = resource(module, name, RT_BITMAP);
        return load_bitmap(bytes.data, bytes.size);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

PLATFORM_API UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count)
{
    for (UINT i = 0; i < count; ++i) {
        if (large)
            large[i] = nullptr;
        if (small)
            small[i] = nullptr;
    }
    auto module = file ? ResourceFile::Open(platform::HostPathFromDevicePath(file)) : std::nullopt;
    if (!module)
        return 0;
    const ResourceDirectory& directory = module->directory();
    auto groups = directory.OfType(RT_GROUP_ICON);
    if (index == -1 && !large && !small)
        return static_cast<UINT>(groups.size());
    UINT read = 0;
    for (UINT i = 0; i < count; ++i) {
        const ResourceDirectory::Entry* group = nullptr;
        if (index < 0)
            group = i == 0 ? directory.Find(MAKEINTRESOURCEW(-static_cast<int64_t>(index)), RT_GROUP_ICON) : nullptr;
        else if (static_cast<size_t>(index) + i < groups.size())
            group = groups[static_cast<size_t>(index) + i];
        if (!group)
            break;
        if (large)
            large[i] = IconFromResourceDirectory(directory, *group, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        if (small)
            small[i] =
                IconFromResourceDirectory(directory, *group, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
        ++read;
    }
    return read;
}

PLATFORM_API HICON LoadIconW(HINSTANCE module, LPCWSTR name)
{
    if (!module)
        return SystemIcon(reinterpret_cast<uintptr_t>(name));
    return load_icon_resource(module, name, false, default_icon_size(), default_icon_size());
}

namespace platform::gdi {

HCURSOR LoadModuleCursor(HINSTANCE module, LPCWSTR name)
{
    return load_icon_resource(module, name, true, 0, 0);
}

HICON IconFromResourceDirectory(const ResourceDirectory& directory, const ResourceDirectory::Entry& group, int width,
                                int height)
{
    auto lookup = [&](LPCWSTR n, LPCWSTR t) {
        const auto* e = directory.Find(n, t);
        return e ? Bytes { e->data, e->size } : Bytes {};
    };
    LPCWSTR name = group.name_name.empty() ? MAKEINTRESOURCEW(group.name_id) : group.name_name.c_str();
    return load_icon_group(lookup, name, false, width, height);
}

}
