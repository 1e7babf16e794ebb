#include "ImageMessageItem.h"

#include "MessageView.h"
#include "RichText.h"
#include "contacts/ContactMenu.h"

#include <toolkit/FileDialog.h>
#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/Connection.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <imaging.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;
constexpr const char* kSettingShowThumbnails = "Core/Messages/ShowThumbnails";
constexpr size_t kSaveNameCapacity = 520;
// The device's rand() stops at 0x7FFF; the default names keep that range.
constexpr int kDeviceRandRange = 0x8000;

// Its own commands come first; those every message shares follow them (MenuIds).
enum MenuCommand : UINT {
    kMenuView = 1,
    kMenuSaveAs = 2,
};

struct SaveFormat {
    const char16_t* mimeType;
    const char16_t* filter; // description | pattern |
};

constexpr SaveFormat kExtraFormats[] = {
    { u"image/png", u"PNG Image (*.png)|*.png|" },
    { u"image/gif", u"GIF Image (*.gif)|*.gif|" },
    { u"image/bmp", u"Bitmap (*.bmp)|*.bmp|" },
    { u"image/tiff", u"TIFF Image (*.tif)|*.tif|" },
};

void Beep()
{
    MessageBeep(0xFFFFFFFF);
}

// Creates or empties the file and writes the bytes; false when it cannot be opened.
bool WriteFile(const std::u16string& path, const void* bytes, size_t length)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = length == 0
        || (::WriteFile(file, bytes, static_cast<DWORD>(length), &written, nullptr) && written == length);
    CloseHandle(file);
    return whole;
}

// The file's size in bytes, or -1 when it cannot be opened.
int64_t FileSize(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    CloseHandle(file);
    return (static_cast<int64_t>(high) << 32) | low;
}

std::u16string DefaultSaveName()
{
    char name[16] {};
    do
        std::snprintf(name, sizeof name, "IMG%06d.jpg", std::rand() % kDeviceRandRange);
    while (FileSize(Utf8ToWide(name)) >= 0);
    return Utf8ToWide(name);
}

}

ImageMessageItem::ImageMessageItem(MessageView* view, MessageHandle message)
    : MessageItem(view, message)
    , m_showThumbnails(QV_GetSettingLong(kSettingShowThumbnails, 1) != 0)
    , m_bodyLength(Data().bodyLength)
{
}

// Here, where the thumbnail's interface is complete.
ImageMessageItem::~ImageMessageItem() = default;

bool ImageMessageItem::ShowsThumbnails() const
{
    return (m_showThumbnails || GetKind() == Kind::Advert) && IsImagingAvailable();
}

void ImageMessageItem::DropThumbnail()
{
    m_thumbnail.Reset();
    m_thumbnailWidth = 0;
    m_thumbnailHeight = 0;
}

SIZE ImageMessageItem::FitThumbnail(int width, int height, int maxWidth, int maxHeight)
{
    int64_t w = width;
    int64_t h = height;
    if (w > maxWidth && w > 0) {
        h = h * maxWidth / w;
        w = maxWidth;
    }
    if (h > maxHeight && h > 0) {
        w = w * maxHeight / h;
        h = maxHeight;
    }
    if (w <= 0 || h <= 0)
        return SIZE { 0, 0 };
    return SIZE { static_cast<LONG>(w), static_cast<LONG>(h) };
}

bool ImageMessageItem::DecodeThumbnail()
{
    const MessageData& data = Data();
    if (!ShowsThumbnails() || !data.body || data.bodyLength <= 0) {
        DropThumbnail();
        return false;
    }
    Image image(static_cast<const uint8_t*>(data.body), static_cast<size_t>(data.bodyLength));
    UINT width = 0;
    UINT height = 0;
    if (!image.Decoded() || !image.Size(width, height)) {
        DropThumbnail();
        return false;
    }
    RECT client {};
    if (View())
        GetClientRect(View()->hwnd(), &client);
    const int column = View() ? View()->AvatarColumn() : 0;
    const int maxWidth = client.right - client.left - 2 * Margin() - column - 6;
    const SIZE size = FitThumbnail(static_cast<int>(width), static_cast<int>(height), maxWidth, GetLogPixelsY());
    ComPointer<IImage> thumbnail;
    if (size.cx == 0
        || FAILED(image.Decoded()->GetThumbnail(static_cast<UINT>(size.cx), static_cast<UINT>(size.cy),
                                                thumbnail.Receive()))
        || !thumbnail) {
        DropThumbnail();
        return false;
    }
    DropThumbnail();
    m_thumbnail = std::move(thumbnail);
    m_thumbnailWidth = size.cx;
    m_thumbnailHeight = size.cy;
    if (View()) {
        if (m_thumbnailHeight != m_measuredThumbnailHeight) {
            Remeasure();
            View()->Layout();
        }
        InvalidateRect(View()->hwnd(), nullptr, FALSE);
    }
    StartTimer(kThumbnailLife);
    return true;
}

void ImageMessageItem::OnTimer()
{
    StopTimer();
    DropThumbnail();
}

void ImageMessageItem::Refresh()
{
    MessageItem::Refresh();
    if (Data().bodyLength == m_bodyLength)
        return;
    // More of the picture arrived: the next paint decodes what is there now.
    m_bodyLength = Data().bodyLength;
    DropThumbnail();
}

int ImageMessageItem::DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text)
{
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    const bool thumbnails = ShowsThumbnails();
    const bool captioned = Data().caption && *Data().caption;
    Font* textFont = captioned ? GetNormalFont() : GetLinkFont();
    RECT textBox = rect;
    if (!thumbnails || captioned) {
        if (textFont)
            SelectObject(dc, textFont->Handle());
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, kTextFormat | DT_CALCRECT);
    }
    if (!draw) {
        int height = 2;
        if (!thumbnails || captioned)
            height += textBox.bottom - textBox.top;
        if (thumbnails) {
            // Not decoded yet: an inch is kept, so the list moves at most once when it arrives.
            const int picture = m_thumbnail ? m_thumbnailHeight : GetLogPixelsY();
            height += picture;
            m_measuredThumbnailHeight = picture;
        }
        return rect.top + height;
    }
    SetBkMode(dc, TRANSPARENT);
    if (!thumbnails) {
        SetTextColor(dc, theme.LinkText);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textBox, kTextFormat);
        m_activeArea = textBox;
        return textBox.bottom;
    }
    m_activeArea = RECT {};
    if (!m_thumbnail && !DecodeThumbnail())
        return rect.top;
    const int left = rect.left + (rect.right - rect.left - m_thumbnailWidth) / 2;
    const RECT picture { left, rect.top, left + m_thumbnailWidth, rect.top + m_thumbnailHeight };
    m_thumbnail->Draw(dc, &picture, nullptr);
    if (HasAdvertLink())
        m_activeArea = picture;
    if (!captioned)
        return picture.bottom;
    RECT below { rect.left, picture.bottom, rect.right, rect.bottom };
    if (textFont)
        SelectObject(dc, textFont->Handle());
    SetTextColor(dc, MessageTextColour(GetKind()));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &below, kTextFormat | DT_CENTER);
    return below.bottom;
}

void ImageMessageItem::SaveToFile()
{
    WCHAR extension[16] {};
    const std::u16string type = Utf8ToWide(Data().contentType ? Data().contentType : "");
    const int32_t needed = QV_GetFilePath(2, nullptr);
    if (!MimeTypeToExtension(type.c_str(), extension) || needed <= 0) {
        Beep();
        return;
    }
    std::string folder(static_cast<size_t>(needed), '\0');
    QV_GetFilePath(2, folder.data());
    folder.resize(std::strlen(folder.c_str()));
    // The extension brings its own dot.
    std::u16string path = Utf8StringToWide(folder) + u"image" + extension;
    const size_t bodyLength = Data().bodyLength > 0 ? static_cast<size_t>(Data().bodyLength) : 0;
    if (!WriteFile(path, Data().body, bodyLength)) {
        // The viewer may still hold the last picture: the second name is "image1.<ext>".
        path = Utf8StringToWide(folder) + u"image1" + extension;
        if (!WriteFile(path, Data().body, bodyLength)) {
            Beep();
            return;
        }
    }
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOW;
    ShellExecuteEx(&info);
}

void ImageMessageItem::Activate()
{
    if (GetKind() == Kind::Advert)
        OpenLink(Utf8ToWide(Data().advertUrl));
    else
        SaveToFile();
}

std::vector<std::u16string> ImageMessageItem::ExtraSaveFormats()
{
    std::vector<std::u16string> formats;
    for (const SaveFormat& format : kExtraFormats)
        if (HasImageEncoder(format.mimeType))
            formats.push_back(format.mimeType);
    return formats;
}

ImageMessageItem::SaveResult ImageMessageItem::WriteAs(std::u16string path, int index, std::u16string* written)
{
    if (written)
        *written = path;
    const size_t bodyLength = Data().bodyLength > 0 ? static_cast<size_t>(Data().bodyLength) : 0;
    const auto* body = static_cast<const uint8_t*>(Data().body);
    if (index <= 1)
        return WriteFile(path, body, bodyLength) ? SaveResult::Saved : SaveResult::WriteFailed;
    const std::vector<std::u16string> formats = ExtraSaveFormats();
    if (static_cast<size_t>(index - 2) >= formats.size())
        return SaveResult::ReformatFailed;
    const std::u16string& type = formats[static_cast<size_t>(index - 2)];
    uint8_t* encoded = nullptr;
    uint32_t encodedLength = 0;
    if (!body || !TranscodeImage(body, bodyLength, &encoded, &encodedLength, type.c_str()))
        return SaveResult::ReformatFailed;
    WCHAR extension[16] {};
    const size_t dot = path.find_last_of(u'.');
    const size_t slash = path.find_last_of(u'\\');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
        && MimeTypeToExtension(type.c_str(), extension))
        path = path.substr(0, dot) + extension;
    if (written)
        *written = path;
    const bool whole = WriteFile(path, encoded, encodedLength);
    std::free(encoded);
    return whole ? SaveResult::Saved : SaveResult::WriteFailed;
}

void ImageMessageItem::SaveAs()
{
    std::u16string filter = u"JPEG Image (*.jpg)|*.jpg|";
    for (const SaveFormat& format : kExtraFormats)
        if (HasImageEncoder(format.mimeType))
            filter += format.filter;
    filter += u"|";
    for (char16_t& c : filter)
        if (c == u'|')
            c = u'\0';
    std::vector<WCHAR> file(kSaveNameCapacity, 0);
    const std::u16string name = DefaultSaveName();
    std::copy(name.begin(), name.end(), file.begin());
    OPENFILENAMEW record {};
    record.lStructSize = sizeof record;
    record.hwndOwner = View() ? View()->hwnd() : nullptr;
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = file.data();
    record.nMaxFile = static_cast<DWORD>(file.size());
    record.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    record.lpstrDefExt = u"jpg";
    if (!ShowSaveFileDialog(&record))
        return;
    const std::u16string chosen = file.data();
    std::u16string written;
    const SaveResult result = WriteAs(chosen, static_cast<int>(record.nFilterIndex), &written);
    // The dialog made the chosen file to see that the folder takes it: an empty one left under
    // the name the picture did not keep goes.
    if (written != chosen && FileSize(chosen) == 0)
        DeleteFileW(chosen.c_str());
    switch (result) {
    case SaveResult::ReformatFailed:
        MessageBoxW(record.hwndOwner, Phrase("image reformatting failed").c_str(), Phrase("failed").c_str(),
                    MB_OK | MB_ICONERROR);
        break;
    case SaveResult::WriteFailed:
        // Said plainly rather than lost: the dialog let a folder through that takes no file.
        MessageBoxW(record.hwndOwner, Phrase("cannot save file here").c_str(), Phrase("failed").c_str(),
                    MB_OK | MB_ICONERROR);
        break;
    case SaveResult::Saved:
        break;
    }
}

void ImageMessageItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const bool advert = GetKind() == Kind::Advert;
    if (advert)
        AppendAdvertItems(menu);
    AppendMenuW(menu, MF_STRING, kMenuView, Phrase("view").c_str());
    if (!advert)
        AppendMenuW(menu, MF_STRING, kMenuSaveAs, Phrase("save as").c_str());
    std::unique_ptr<ContactMenu> contactMenu = AppendSenderAndJumpItems(menu);
    const UINT choice = TrackMenu(menu, screen);
    if (choice == 0 || RunSharedCommand(choice))
        return;
    if (choice == kMenuView)
        SaveToFile();
    else if (choice == kMenuSaveAs)
        SaveAs();
    else if (contactMenu)
        contactMenu->Execute(choice);
}
