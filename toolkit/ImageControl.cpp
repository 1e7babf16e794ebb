#include "toolkit/ImageControl.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/FontCache.h"
#include "toolkit/PushButton.h"
#include "toolkit/ThemeManager.h"

#include <api/Connection.h>
#include <api/Contacts.h>
#include <api/Events.h>
#include <api/Functions.h>
#include <api/Handles.h>
#include <api/Icons.h>
#include <api/Names.h>
#include <api/OwnedHandle.h>
#include <api/Services.h>
#include <api/Settings.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <language/LanguageManager.h>

#include <imaging.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kImageStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// A stored avatar at least this wide or high is good enough; a smaller one is asked for again.
constexpr UINT kLargeAvatar = 150;
constexpr int32_t kContactIconSize = 44;
constexpr UINT kStatusFormat = DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_END_ELLIPSIS;

bool ShowsAvatars()
{
    return IsImagingAvailable() && QV_GetSettingLong(kSettingShowAvatars, 1) != 0;
}

std::string Decimal(int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(TranslatePhrase(key));
}

}

ImageControl::ImageControl(HWND parent, const WCHAR* statusText)
    : Window(GetControlWindowClass().Name(), u"", kImageStyle, 0, 0, 0, 0, parent, nullptr)
    , m_statusText(statusText ? statusText : u"")
{
}

ImageControl::~ImageControl()
{
    SetContact(nullptr);
    m_image.reset();
    DestroyIcon();
}

void ImageControl::DestroyIcon()
{
    if (m_icon)
        ::DestroyIcon(m_icon);
    m_icon = nullptr;
}

void ImageControl::SetImageData(const uint8_t* bytes, size_t length)
{
    SetImage(std::make_unique<Image>(bytes, length));
}

void ImageControl::SetIcon(HICON icon, int size)
{
    m_image.reset();
    DestroyIcon();
    m_icon = icon;
    m_iconSize = size;
    Invalidate(false);
}

void ImageControl::SetImage(std::unique_ptr<Image> image)
{
    DestroyIcon();
    m_image = std::move(image);
    Invalidate(false);
}

void ImageControl::SetStatusText(const WCHAR* text)
{
    m_statusText = text ? text : u"";
}

void ImageControl::DropContact()
{
    if (m_contactSubscription)
        QV_ContactUnsubscribe(m_contactSubscription);
    m_contactSubscription = nullptr;
    if (m_contact)
        QV_ReleaseContact(m_contact);
    m_contact = nullptr;
}

void ImageControl::SetContact(ContactHandle contact)
{
    if (contact == m_contact)
        return;
    // The last contact's picture never stands for the next one.
    SetImage(nullptr);
    DropContact();
    if (!contact)
        return;
    m_contact = QV_DuplicateContactHandle(contact);
    m_contactSubscription = QV_ContactSubscribe(&ImageControl::OnContactChanged, m_contact, this);
    ReadContact();
    AskForLargerAvatar();
}

void RequestNewerAvatar(ServiceHandle owner, bool avatarCached, int64_t id, bool group)
{
    if (!avatarCached || !ShowsAvatars())
        return;
    OwnedService primary(QV_GetPrimaryService());
    if (!primary || owner != primary.Get())
        return;
    ServiceData service = ServiceDataOf(primary.Get());
    const char* serviceKey = service.key;
    const std::string idText = Decimal(id);
    char stored[128] = {};
    // The side file holds the stored avatar's checksum as text.
    const int32_t length = QV_GetAvatarData(serviceKey, idText.c_str(), nullptr, 0, 1, group ? 1 : 0);
    if (length > 0 && static_cast<size_t>(length) < sizeof(stored))
        QV_GetAvatarData(serviceKey, idText.c_str(), reinterpret_cast<uint8_t*>(stored), static_cast<int32_t>(sizeof stored - 1), 1,
                         group ? 1 : 0);
    AvatarRequestRecord request {};
    request.id = id;
    request.iconId = static_cast<int32_t>(std::strtoul(stored, nullptr, 10));
    request.isGroup = group ? 1 : 0;
    QV_CallFunction(kFunctionGetAvatar, &request);
}

void ImageControl::AskForLargerAvatar()
{
    if (!ShowsAvatars())
        return;
    UINT width = 0;
    UINT height = 0;
    if (m_image && m_image->Size(width, height) && (width >= kLargeAvatar || height >= kLargeAvatar))
        return;
    ContactData contact = ContactDataOf(m_contact);
    RequestNewerAvatar(contact.service, contact.avatarCached != 0, contact.id, false);
}

intptr_t ImageControl::OnContactChanged(void* context, void*)
{
    static_cast<ImageControl*>(context)->ReadContact();
    return 0;
}

void ImageControl::ReadContact()
{
    if (!m_contact)
        return;
    ContactData contact = ContactDataOf(m_contact);
    ServiceData service = ServiceDataOf(contact.service);
    if (ShowsAvatars()) {
        const std::string id = service.type && contact.userName ? std::string(contact.userName) : Decimal(contact.id);
        char path[MAX_PATH] = {};
        QV_GetAvatarPath(service.key, id.c_str(), path, sizeof path);
        if (std::unique_ptr<Image> avatar = LoadImageFile(Utf8ToWide(path).c_str()))
            SetImage(std::move(avatar));
    }
    if (!m_image) {
        int32_t size = kContactIconSize;
        HICON icon = QV_GetContactIcon(m_contact, &size);
        DestroyIcon();
        m_icon = icon;
        m_iconSize = size;
        Invalidate(false);
    }
    NotifyParent();
}

void ImageControl::NotifyParent()
{
    PostControlCommand(hwnd());
}

int ImageControl::GetPreferredHeight() const
{
    UINT width = 0;
    UINT height = 0;
    int preferred = 0;
    if (m_image && m_image->Size(width, height))
        preferred = static_cast<int>(height);
    else if (m_icon)
        preferred = m_iconSize;
    if (HWND parent = GetParent(hwnd())) {
        RECT client {};
        GetClientRect(parent, &client);
        preferred = std::min(preferred, (client.bottom - client.top) * 4 / 5);
    }
    return preferred;
}

RECT ImageControl::PaintContent(HDC dc, int reservedBottom)
{
    RECT client {};
    GetClientRect(hwnd(), &client);
    Theme& theme = *GetThemeManager()->CurrentTheme();
    theme.FillBackground(dc, client);
    const int clientWidth = client.right - client.left;
    const int clientHeight = std::max(0, static_cast<int>(client.bottom - client.top) - std::max(0, reservedBottom));

    RECT content {};
    bool drawn = false;
    UINT width = 0;
    UINT height = 0;
    if (m_image && m_image->Decoded() && m_image->Size(width, height) && width && height) {
        IImage* picture = m_image->Decoded();
        int drawnWidth = static_cast<int>(width);
        int drawnHeight = static_cast<int>(height);
        const bool scaled = clientWidth < drawnWidth || clientHeight < drawnHeight;
        if (scaled) {
            const double factor = std::min(static_cast<double>(clientWidth) / width, static_cast<double>(clientHeight) / height);
            drawnWidth = static_cast<int>(width * factor);
            drawnHeight = static_cast<int>(height * factor);
        }
        content = RECT { (clientWidth - drawnWidth) / 2, (clientHeight - drawnHeight) / 2, 0, 0 };
        content.right = content.left + drawnWidth;
        content.bottom = content.top + drawnHeight;
        HRESULT result = S_OK;
        if (scaled) {
            IImage* thumbnail = nullptr;
            if (drawnWidth > 0 && drawnHeight > 0
                && SUCCEEDED(picture->GetThumbnail(static_cast<UINT>(drawnWidth), static_cast<UINT>(drawnHeight), &thumbnail))
                && thumbnail) {
                result = thumbnail->Draw(dc, &content, nullptr);
                thumbnail->Release();
                drawn = true;
            }
        } else {
            result = picture->Draw(dc, &content, nullptr);
            drawn = true;
        }
        if (drawn && FAILED(result)) {
            m_statusText = Phrase(result == E_OUTOFMEMORY ? "not enough memory" : "failed");
            drawn = false;
        }
    }
    if (!drawn && m_icon) {
        content = RECT { (clientWidth - m_iconSize) / 2, (clientHeight - m_iconSize) / 2, 0, 0 };
        content.right = content.left + m_iconSize;
        content.bottom = content.top + m_iconSize;
        drawn = DrawIconEx(dc, content.left, content.top, m_icon, m_iconSize, m_iconSize, 0, nullptr, DI_NORMAL);
        if (!drawn)
            m_statusText = Phrase("failed");
    }
    if (!drawn) {
        content = client;
        if (!m_statusText.empty()) {
            Font* font = GetNormalFont();
            SelectedObject selected(dc, font ? font->Handle() : nullptr);
            SetTextColor(dc, theme.Text);
            SetBkMode(dc, TRANSPARENT);
            RECT text = client;
            InflateRect(&text, -2, -2);
            DrawTextW(dc, m_statusText.c_str(), -1, &text, kStatusFormat);
        }
    }
    if (m_focused) {
        RECT focus = content;
        InflateRect(&focus, -2, -2);
        DrawControlFocus(dc, focus);
    }
    return content;
}

LRESULT ImageControl::OnPaint(HWND window)
{
    BufferedPaint paint(window);
    OnPrintClient(window, paint.Handle(), 0);
    return 0;
}

LRESULT ImageControl::OnPrintClient(HWND, HDC dc, UINT)
{
    PaintContent(dc);
    return 0;
}

LRESULT ImageControl::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT ImageControl::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT ImageControl::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down)
        PostFocusMoveForKey(window, key, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
    return 0;
}

LRESULT ImageControl::OnSetFocus(HWND, HWND)
{
    m_focused = true;
    Invalidate(false);
    return 0;
}

LRESULT ImageControl::OnKillFocus(HWND, HWND)
{
    m_focused = false;
    Invalidate(false);
    return 0;
}

LRESULT ImageControl::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    if (doubleClick)
        return 0;
    SetFocus(window);
    POINT point { x, y };
    MapWindowPoints(window, GetParent(window), &point, 1);
    PostMessageW(GetParent(window), WM_LBUTTONDOWN, keys, MAKELPARAM(point.x, point.y));
    return 0;
}

LRESULT ImageControl::OnLButtonUp(HWND window, int x, int y, UINT keys)
{
    POINT point { x, y };
    MapWindowPoints(window, GetParent(window), &point, 1);
    PostMessageW(GetParent(window), WM_LBUTTONUP, keys, MAKELPARAM(point.x, point.y));
    return 0;
}
