// The small icons of files and folders the shell library hands out.
#include "gdi/Bitmap.h"
#include "gdi/Icon.h"

#include "display/Screen.h"

#include <win/errors.h>
#include <win/modules.h>
#include <win/shellimages.h>

#include <algorithm>
#include <string>

using namespace platform::gdi;

namespace {

enum class FileKind { Folder, Document, Picture };

FileKind kind_of(const std::u16string& path, bool folder)
{
    if (folder)
        return FileKind::Folder;
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return FileKind::Document;
    std::u16string ext = path.substr(dot + 1);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (const char16_t* picture : { u"jpg", u"jpeg", u"png", u"gif", u"bmp" })
        if (ext == picture)
            return FileKind::Picture;
    return FileKind::Document;
}

// Drawn at the size asked, so the icons stay crisp at every screen density.
std::shared_ptr<Icon> file_icon(FileKind kind, int size)
{
    std::vector<uint32_t> argb(static_cast<size_t>(size * size), 0);
    auto set = [&](int x, int y, uint32_t c) { argb[static_cast<size_t>(y * size + x)] = c; };
    const uint32_t outline = 0xFF404040;
    int unit = std::max(1, size / 16);
    if (kind == FileKind::Folder) {
        int top = 3 * unit, tab = size / 2;
        for (int y = top - unit; y < size - 2 * unit; ++y)
            for (int x = unit; x < size - unit; ++x) {
                if (y < top && x > tab)
                    continue;
                bool edge = y == top - unit || y == size - 2 * unit - 1 || x == unit || x == size - unit - 1;
                set(x, y, edge ? outline : 0xFFF0C040);
            }
        return Icon::from_pixels(size, size, std::move(argb));
    }
    int left = 3 * unit, right = size - 3 * unit, fold = 4 * unit;
    uint32_t fill = kind == FileKind::Picture ? 0xFF80C0F0 : 0xFFFFFFFF;
    for (int y = unit; y < size - unit; ++y)
        for (int x = left; x < right; ++x) {
            if (x - (right - fold) > y - unit)
                continue; // the folded corner
            bool edge = y == unit || y == size - unit - 1 || x == left || x == right - 1
                || x - (right - fold) == y - unit;
            set(x, y, edge ? outline : fill);
        }
    if (kind == FileKind::Picture)
        for (int x = left + unit; x < right - unit; ++x)
            for (int y = size - 5 * unit; y < size - 2 * unit; ++y)
                set(x, y, 0xFF40A040);
    return Icon::from_pixels(size, size, std::move(argb));
}

}

PLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size, UINT flags)
{
    if (!path || (info && size < sizeof(SHFILEINFOW)))
        return 0;
    std::u16string name(path);
    bool folder;
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    } else {
        DWORD found = GetFileAttributesW(path);
        if (found == INVALID_FILE_ATTRIBUTES)
            return 0;
        folder = found & FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!info)
        return 1;
    *info = SHFILEINFOW {};
    FileKind kind = kind_of(name, folder);
    if (flags & SHGFI_ICON) {
        int dpi = platform::display::Screen().dpi;
        int icon_size = (flags & SHGFI_SMALLICON) ? 16 * dpi / 96 : 32 * dpi / 96;
        info->hIcon = AddObject<HICON>(file_icon(kind, icon_size));
        info->iIcon = static_cast<int>(kind);
    }
    if (flags & SHGFI_DISPLAYNAME) {
        size_t slash = name.find_last_of(u"\\/");
        std::u16string display = slash == std::u16string::npos ? name : name.substr(slash + 1);
        display = display.substr(0, MAX_PATH - 1);
        std::copy(display.begin(), display.end(), info->szDisplayName);
    }
    if (flags & SHGFI_TYPENAME) {
        std::u16string type = kind == FileKind::Folder ? u"Folder" : kind == FileKind::Picture ? u"Picture" : u"File";
        std::copy(type.begin(), type.end(), info->szTypeName);
    }
    if (flags & SHGFI_ATTRIBUTES)
        info->dwAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    return 1;
}
