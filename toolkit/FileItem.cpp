#include "toolkit/FileItem.h"

#include "toolkit/FileBrowserList.h"

#include <common/BitmapDC.h>
#include <common/IconComposer.h>
#include <common/ScreenDC.h>

#include <imaging.h>
#include <objbase.h>
#include <win/shellimages.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const CLSID kImagingFactoryClass = { 0x327abda8, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
const IID kImagingFactoryInterface = { 0x327abda7, 0x072b, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
constexpr DWORD kFactoryContext = 23;

// How far the covering thumbnail may overhang the square: a panorama still gets its middle shown,
// a picture a few pixels high and thousands wide gets the shell icon.
constexpr uint64_t kLongestOverhang = 8;

const char16_t* const kPictureExtensions[] = { u".jpg", u".jpeg", u".png", u".gif", u".tif", u".bmp" };

std::u16string Lower(const std::u16string& text)
{
    std::u16string lower(text);
    for (char16_t& unit : lower)
        unit = towlower(unit);
    return lower;
}

template <typename T>
void Release(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

std::u16string Formatted(const SYSTEMTIME& time, bool date)
{
    WCHAR text[64] = {};
    int written = date ? GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, 64)
                       : GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, 64);
    return written > 0 ? std::u16string(text) : std::u16string();
}

}

bool IsPictureFileName(const std::u16string& name)
{
    std::u16string lower = Lower(name);
    return std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                       [&](const char16_t* extension) { return lower.find(extension) != std::u16string::npos; });
}

std::optional<RECT> ThumbnailPlacement(uint64_t width, uint64_t height, int edge)
{
    if (width == 0 || height == 0 || edge <= 0)
        return std::nullopt;
    const uint64_t square = static_cast<uint64_t>(edge);
    // In 64 bits: a header may claim billions of pixels on a side.
    if (height < width) {
        if (width / height >= kLongestOverhang)
            return std::nullopt;
        const auto scaled = static_cast<LONG>(square * width / height);
        return RECT { (edge - scaled) / 2, 0, (edge + scaled) / 2, edge };
    }
    if (height / width >= kLongestOverhang)
        return std::nullopt;
    const auto scaled = static_cast<LONG>(square * height / width);
    return RECT { 0, (edge - scaled) / 2, edge, (edge + scaled) / 2 };
}

HICON MakeThumbnailIcon(const std::u16string& path, int edge)
{
    IImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(kImagingFactoryClass, nullptr, kFactoryContext, kImagingFactoryInterface,
                                reinterpret_cast<void**>(&factory)))
        || !factory)
        return nullptr;
    IImage* image = nullptr;
    IImage* thumbnail = nullptr;
    HICON icon = nullptr;
    ImageInfo info {};
    std::optional<RECT> place;
    if (SUCCEEDED(factory->CreateImageFromFile(path.c_str(), &image)) && image && SUCCEEDED(image->GetImageInfo(&info)))
        place = ThumbnailPlacement(info.Width, info.Height, edge);
    if (place
        && SUCCEEDED(image->GetThumbnail(static_cast<UINT>(place->right - place->left),
                                         static_cast<UINT>(place->bottom - place->top), &thumbnail))
        && thumbnail) {
        IconComposer composer(edge, edge);
        bool drawn = false;
        {
            ScreenDC screen;
            BitmapDC dc(screen.Handle(), composer.Colour().Bitmap());
            drawn = dc.Handle() && SUCCEEDED(thumbnail->Draw(dc.Handle(), &*place, nullptr));
        }
        if (drawn) {
            MaskSurface& mask = composer.Mask();
            std::memset(mask.Bits(), 0, static_cast<size_t>(mask.Stride()) * mask.Height());
            icon = composer.CreateIcon();
        }
    }
    Release(thumbnail);
    Release(image);
    Release(factory);
    return icon;
}

FileItem::FileItem(FileBrowserList* list, const WIN32_FIND_DATAW& entry)
    : m_list(list)
    , m_name(entry.cFileName)
    , m_attributes(entry.dwFileAttributes)
    , m_size(static_cast<uint64_t>(entry.nFileSizeHigh) << 32 | entry.nFileSizeLow)
    , m_iconSize(GetSystemMetrics(SM_CXSMICON))
{
    if (!FileTimeToLocalFileTime(&entry.ftCreationTime, &m_created))
        m_created = entry.ftCreationTime;
}

FileItem::~FileItem()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

void FileItem::MakeIcon()
{
    const std::u16string path = m_list->Folder() + u"\\" + m_name;
    if (!IsFolder() && IsPictureFileName(m_name)) {
        const int edge = ItemHeightForLines(2);
        if ((m_icon = MakeThumbnailIcon(path, edge))) {
            m_iconSize = edge;
            return;
        }
    }
    SHFILEINFOW info {};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON))
        m_icon = info.hIcon;
}

void FileItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    if (!m_icon)
        MakeIcon();
    if (IsFolder()) {
        const WCHAR* lines[] = { m_name.c_str() };
        DrawItemLines(dc, row, 1, lines, m_icon, m_iconSize);
        return;
    }
    char size[32];
    std::snprintf(size, sizeof(size), "%llu kb", static_cast<unsigned long long>(m_size / 1024));
    std::u16string detail(size, size + std::strlen(size));
    SYSTEMTIME created {};
    FileTimeToSystemTime(&m_created, &created);
    detail += u" " + Formatted(created, true) + u" " + Formatted(created, false);
    const WCHAR* lines[] = { m_name.c_str(), detail.c_str() };
    DrawItemLines(dc, row, 2, lines, m_icon, m_iconSize);
}

int FileItem::Height()
{
    return std::max(ItemHeightForLines(IsFolder() ? 1 : 2), m_iconSize + 2);
}

void FileItem::Activate()
{
    HWND list = m_list->hwnd();
    PostMessageW(list, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), 0), reinterpret_cast<LPARAM>(list));
}

void FileItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}

void FileItem::ContextMenu(POINT)
{
    Activate();
}
