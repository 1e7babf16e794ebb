#include "toolkit/PictureControl.h"

#include "toolkit/CameraCapture.h"
#include "toolkit/FileDialog.h"
#include "toolkit/FontCache.h"
#include "toolkit/ListItem.h"
#include "toolkit/PushButton.h"
#include "toolkit/ThemeManager.h"

#include <api/Events.h>
#include <api/Names.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <aygshell.h>


namespace {

constexpr UINT kHandOverImage = WM_APP;
constexpr DWORD kPictureFileFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr int kLabelInset = 2;

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(TranslatePhrase(key));
}

// The top-level window holding a control: dialogs are owned by it, never by a child.
HWND FormOf(HWND control)
{
    HWND form = control;
    while (form && (GetWindowLongW(form, GWL_STYLE) & WS_CHILD))
        form = GetParent(form);
    return form;
}

bool Decodes(const Image& image)
{
    UINT width = 0;
    UINT height = 0;
    return image.Size(width, height) && width && height;
}

}

PictureControl::PictureControl(HWND parent, const WCHAR* statusText)
    : ImageControl(parent, statusText)
{
}

void PictureControl::TakeUserPicture(std::unique_ptr<Image> image)
{
    DropContact();
    m_changed = true;
    SetImage(std::move(image));
    NotifyParent();
}

void PictureControl::LoadFile()
{
    if (m_readOnly)
        return;
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW record {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = FormOf(hwnd());
    record.lpstrFilter = u"All Picture Files\0*.jpg;*.jpeg;*.png;*.gif;*.bmp\0";
    record.nFilterIndex = 1;
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.Flags = kPictureFileFlags;
    if (!ShowOpenFileDialog(&record))
        return;
    std::unique_ptr<Image> image = LoadImageFile(file);
    // A file that is no picture would otherwise become the user's new picture.
    if (!image || !Decodes(*image)) {
        MessageBoxW(hwnd(), Phrase("unsupported file").c_str(), Phrase("unsupported file (header)").c_str(),
                    MB_ICONEXCLAMATION);
        return;
    }
    TakeUserPicture(std::move(image));
}

void PictureControl::CapturePhoto()
{
    CameraCapture camera(hwnd());
    WCHAR file[MAX_PATH] = {};
    const HRESULT result = camera.Capture(file);
    if (result == S_FALSE)
        return;
    if (result == S_OK) {
        std::unique_ptr<Image> image = LoadImageFile(file);
        if (image && Decodes(*image)) {
            TakeUserPicture(std::move(image));
            return;
        }
        SetStatusText(Phrase("not enough memory").c_str());
    } else if (result == E_NOTIMPL) {
        SetStatusText(Phrase("feature not supported on this device").c_str());
    } else if (result == E_OUTOFMEMORY) {
        SetStatusText(Phrase("not enough memory").c_str());
    } else {
        SetStatusText(Phrase("failed").c_str());
    }
    Invalidate(false);
}

void PictureControl::Paste()
{
    if (!OpenClipboard(hwnd()))
        return;
    if (auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        if (std::unique_ptr<Image> image = Image::FromBitmap(bitmap))
            TakeUserPicture(std::move(image));
    } else {
        MessageBoxW(hwnd(), Phrase("clipboard does not contain an image").c_str(), Phrase("error").c_str(),
                    MB_ICONINFORMATION);
    }
    CloseClipboard();
}

void PictureControl::ShowMenu(int x, int y)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, kLoad, Phrase("load").c_str());
    AppendMenuW(menu, MF_STRING, kCapture, Phrase("capture photo").c_str());
    AppendMenuW(menu, MF_STRING, kPaste, Phrase("paste").c_str());
    HWND owner = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
    if (!owner || !IsWindow(owner))
        owner = hwnd();
    const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, owner, nullptr));
    DestroyMenu(menu);
    switch (chosen) {
    case kLoad:
        LoadFile();
        break;
    case kCapture:
        CapturePhoto();
        break;
    case kPaste:
        Paste();
        break;
    default:
        break;
    }
}

LRESULT PictureControl::OnContextMenu(HWND, HWND, int x, int y)
{
    ShowMenu(x, y);
    return 0;
}

LRESULT PictureControl::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    ImageControl::OnKey(window, key, down, keyDataLow, keyDataHigh);
    if (down && (key == VK_RETURN || key == VK_SPACE || key == VK_SELECT)) {
        POINT corner { 0, 0 };
        ClientToScreen(window, &corner);
        ShowMenu(corner.x, corner.y);
    }
    return 0;
}

LRESULT PictureControl::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    ImageControl::OnLButtonDown(window, doubleClick, x, y, keys);
    ShowTapAndHold(window, x, y);
    if (doubleClick) {
        POINT point { x, y };
        ClientToScreen(window, &point);
        ShowMenu(point.x, point.y);
    }
    return 0;
}

int PictureControl::LabelBand() const
{
    return m_editLabel ? GetLineHeight() + kLabelInset : 0;
}

LRESULT PictureControl::OnPrintClient(HWND, HDC dc, UINT)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const std::u16string label = m_editLabel ? Phrase("edit") : std::u16string();
    RECT measured {};
    if (m_editLabel) {
        Font* font = GetNormalFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        DrawTextW(dc, label.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    }
    const int labelWidth = measured.right - measured.left;
    const int labelHeight = measured.bottom - measured.top;
    // The picture keeps clear of the label below it; only a control too low for both (a photo
    // filling it) has the label in the picture's corner.
    RECT client {};
    GetClientRect(hwnd(), &client);
    const bool below = m_editLabel && client.bottom - client.top >= GetPreferredHeight() + LabelBand();
    RECT content = PaintContent(dc, below ? LabelBand() : 0);
    if (m_editLabel) {
        Font* font = GetNormalFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        RECT corner { content.right - labelWidth - kLabelInset, content.bottom - labelHeight - kLabelInset, content.right,
                      content.bottom };
        if (below)
            corner = RECT { content.right - labelWidth, content.bottom + kLabelInset, content.right,
                            content.bottom + kLabelInset + labelHeight };
        SetTextColor(dc, theme.Text);
        SetBkColor(dc, theme.WindowBackground);
        SetBkMode(dc, OPAQUE);
        DrawTextW(dc, label.c_str(), -1, &corner, DT_SINGLELINE | DT_NOPREFIX);
    }
    if (m_raisedEdge)
        theme.DrawEdge(dc, &content, Theme::RaisedOuter | Theme::RaisedInner, 15);
    return 0;
}

LRESULT PictureControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kHandOverImage && lParam) {
        TakeUserPicture(std::unique_ptr<Image>(reinterpret_cast<Image*>(lParam)));
        return 0;
    }
    return ImageControl::WindowProc(window, message, wParam, lParam);
}
