#include "StatusBar.h"

#include "accounts/ServiceMenu.h"
#include "contacts/ContactItem.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/IconHandle.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/GdiObject.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

#include <aygshell.h>

#include <algorithm>

using namespace ConnectionState;

namespace {

constexpr UINT_PTR kAnimationTimer = 1; // the panel repaints on it
constexpr UINT kAnimationInterval = 150;
constexpr WORD kOnlineIcon = 100;
constexpr WORD kUnreadIcon = 111;
constexpr const char16_t* kOfflineIcon = u"MORVANTA_GRAY";
constexpr int32_t kProgressShownAbove = 511;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

bool Animates(int32_t state)
{
    switch (state) {
    case DataConnection: case Connecting: case Registration: case LoggingIn: case SyncTypes: case SyncContacts:
    case SyncStored: case Waiting: case Resuming:
        return true;
    default:
        return false;
    }
}

// Values no connection writes today, shown busy all the same.
constexpr int32_t kOtherBusyStates[] = { 150, 160 };

bool ShowsBusyCircle(int32_t state)
{
    return Animates(state) || state == ProxyRequest || std::ranges::find(kOtherBusyStates, state) != std::end(kOtherBusyStates);
}

}

StatusBar::StatusBar(HWND parent)
    : PanelControl(GetControlWindowClass().Name(), u"", WS_CHILD | WS_TABSTOP, 0, 0, 100, 100, parent, nullptr)
{
    m_stateSubscription.Reset(QV_VariantSubscribe(&StatusBar::OnStateChanged, kVariantConnectionState, this));
    m_unreadSubscription.Reset(QV_VariantSubscribe(&StatusBar::OnUnreadChanged, kVariantUnreadCount, this));
    OwnedService primary(QV_GetPrimaryService());
    if (primary)
        m_serviceSubscription.Reset(QV_ServiceSubscribe(&StatusBar::OnUnreadChanged, primary.Get(), this));
    UpdateAnimation();
}

StatusBar::~StatusBar()
{
    KillTimer(hwnd(), kAnimationTimer);
}

intptr_t StatusBar::OnStateChanged(void* context, void*)
{
    auto* bar = static_cast<StatusBar*>(context);
    bar->Invalidate(false);
    bar->UpdateAnimation();
    return 0;
}

intptr_t StatusBar::OnUnreadChanged(void* context, void*)
{
    static_cast<StatusBar*>(context)->Invalidate(false);
    return 0;
}

void StatusBar::UpdateAnimation()
{
    const bool animate = Animates(QV_GetVariantLong(kVariantConnectionState));
    if (animate == m_animating)
        return;
    m_animating = animate;
    if (animate)
        SetTimer(hwnd(), kAnimationTimer, kAnimationInterval, nullptr);
    else
        KillTimer(hwnd(), kAnimationTimer);
}

std::u16string StatusBar::FirstLineText(int32_t state, ServiceHandle primary)
{
    FirstLine line = FirstLineParts(state, primary);
    return line.name + line.rest;
}

StatusBar::FirstLine StatusBar::FirstLineParts(int32_t state, ServiceHandle primary)
{
    switch (state) {
    case Offline: return { {}, Phrase("not connected") };
    case DataConnection: return { {}, Phrase("dialing") };
    case Connecting: return { {}, Phrase("connecting") };
    case ProxyRequest: return { {}, Phrase("proxy request") };
    case Registration: return { {}, Phrase("registering") };
    case LoggingIn: return { {}, Phrase("logging in") };
    case SyncTypes: case SyncContacts: case SyncStored: return { {}, Phrase("synchronizing") };
    case Waiting: return { {}, Phrase("retry pending") };
    case Resuming: return { {}, Phrase("resuming session") };
    case Online: break;
    default: return { {}, Phrase("unknown state") };
    }
    ServiceData data = ServiceDataOf(primary);
    // A record always carries both texts: an empty one counts as none.
    const char* name = data.nickname && *data.nickname ? data.nickname : data.userName;
    if (name && !*name)
        name = nullptr;
    std::u16string word;
    switch (data.autoConnect) {
    case 0: case 1: word = Phrase("online"); break;
    case 2: word = Phrase("away"); break;
    case 3: word = Phrase("invisible"); break;
    case 5: word = Phrase("busy"); break;
    default: break;
    }
    if (!name)
        return { {}, word };
    return { Utf8ToWide(name), u" - " + word };
}

std::u16string StatusBar::FitText(HDC dc, const std::u16string& text, int width)
{
    SIZE whole {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &whole);
    if (whole.cx <= width)
        return text;
    // The dots a line cut short ends with, as the system draws them.
    const std::u16string dots = u"...";
    SIZE dotsSize {};
    GetTextExtentPoint32W(dc, dots.c_str(), static_cast<int>(dots.size()), &dotsSize);
    int fit = 0;
    GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), std::max(0, width - dotsSize.cx), &fit,
                          nullptr, &whole);
    size_t kept = static_cast<size_t>(std::clamp(fit, 0, static_cast<int>(text.size())));
    // Never half a surrogate pair.
    if (kept > 0 && kept < text.size() && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF)
        --kept;
    return text.substr(0, kept) + dots;
}

std::u16string StatusBar::SecondLineText(int32_t state, int32_t unread, ServiceHandle primary)
{
    if (unread == 1)
        return Phrase("new message");
    if (unread > 1)
        return PhraseWithCount("x new messages", unread);
    switch (state) {
    case SyncTypes: return Phrase("synchronizing contacts");
    case SyncContacts: return Phrase("synchronizing groups");
    case SyncStored: return Phrase("synchronizing messages");
    case Online: {
        ServiceData data = ServiceDataOf(primary);
        if (data.statusMessage && *data.statusMessage)
            return Utf8ToWide(data.statusMessage);
        return Phrase("no messages");
    }
    default: return Phrase("no messages");
    }
}

int StatusBar::ProgressWidth(int64_t done, int64_t total, int innerWidth)
{
    if (total <= 0 || innerWidth <= 0)
        return 0;
    // A profile of megabytes times a wide bar is past 32 bits.
    return static_cast<int>(std::clamp<int64_t>(done * innerWidth / total, 0, innerWidth));
}

void StatusBar::DrawIcon(HDC dc, const RECT& rect, int32_t state, int32_t unread)
{
    const int height = rect.bottom;
    const int size = height > 46 ? 44 : height > 34 ? 32 : height > 24 ? 22 : 16;
    const RECT square { rect.left + (height - size) / 2, rect.top + (height - size) / 2 + 1, 0, 0 };
    if (ShowsBusyCircle(state)) {
        RECT circle { square.left, square.top, square.left + size, square.top + size };
        GetThemeManager()->CurrentTheme()->DrawBusyPulse(dc, circle);
        return;
    }
    const char16_t* resource = nullptr;
    if (state == Offline)
        resource = kOfflineIcon;
    else if (state == Online)
        resource = MAKEINTRESOURCEW(unread == 0 ? kOnlineIcon : kUnreadIcon);
    if (!resource)
        return;
    IconHandle icon;
    icon.Load(GetModuleHandleW(nullptr), resource, size);
    if (icon)
        DrawIconEx(dc, square.left, square.top, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
}

void StatusBar::DrawContent(HDC dc, const RECT& rect)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const int32_t state = QV_GetVariantLong(kVariantConnectionState);
    const int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
    OwnedService primary(QV_GetPrimaryService());
    DrawIcon(dc, rect, state, unread);

    const int line = GetSmallLineHeight();
    RECT text { rect.left + rect.bottom, rect.top + line / 4 + 2, rect.right, 0 };
    text.bottom = text.top + line;
    SetBkMode(dc, TRANSPARENT);
    {
        Font* font = GetSmallBoldFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        SetTextColor(dc, theme.StatusBarText);
        // A long name gives way: what the connection is doing is always shown whole.
        const FirstLine parts = FirstLineParts(state, primary.Get());
        SIZE rest {};
        GetTextExtentPoint32W(dc, parts.rest.c_str(), static_cast<int>(parts.rest.size()), &rest);
        const int room = std::max(0, static_cast<int>(text.right - text.left) - static_cast<int>(rest.cx));
        const std::u16string first = FitText(dc, parts.name, room) + parts.rest;
        DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &text, kLineFormat);
    }
    OffsetRect(&text, 0, line);
    const int32_t total = QV_GetVariantLong(kVariantPacketProgressTotal);
    if (state == LoggingIn && total > kProgressShownAbove) {
        RECT frame = text;
        frame.right -= 8;
        GdiObject pen(CreatePen(PS_SOLID, 1, theme.StatusBarOutline));
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        RECT bar = frame;
        InflateRect(&bar, -2, -2);
        bar.right = bar.left
            + ProgressWidth(QV_GetVariantLong(kVariantPacketProgressDone), total, static_cast<int>(bar.right - bar.left));
        GdiObject fill(CreateSolidBrush(theme.StatusBarFill));
        FillRect(dc, &bar, static_cast<HBRUSH>(fill.Get()));
        return;
    }
    Font* font = GetSmallFont();
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    SetTextColor(dc, theme.StatusBarDetailText);
    std::u16string second = SecondLineText(state, unread, primary.Get());
    DrawTextW(dc, second.c_str(), static_cast<int>(second.size()), &text, kLineFormat);
}

void StatusBar::ShowServiceMenu(POINT client)
{
    OwnedService primary(QV_GetPrimaryService());
    if (!primary)
        return;
    ServiceMenu menu(primary.Get(), true);
    HMENU popup = menu.Build();
    POINT screen = client;
    ClientToScreen(hwnd(), &screen);
    const auto choice = static_cast<UINT>(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, hwnd(), nullptr));
    DestroyMenu(popup);
    menu.Execute(choice);
}

LRESULT StatusBar::OnContextMenu(HWND, HWND, int x, int y)
{
    POINT point { x, y };
    ScreenToClient(hwnd(), &point);
    ShowServiceMenu(point);
    return 0;
}

LRESULT StatusBar::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down && key == VK_RETURN) {
        ShowServiceMenu({ 5, 5 });
        return 0;
    }
    return PanelControl::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT StatusBar::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    PanelControl::OnLButtonDown(window, doubleClick, x, y, keys);
    if (doubleClick) {
        ShowServiceMenu({ x, y });
        return 0;
    }
    SHRGINFO gesture {};
    gesture.cbSize = sizeof gesture;
    gesture.hwndClient = window;
    gesture.ptDown = { x, y };
    gesture.dwFlags = SHRG_RETURNCMD;
    SHRecognizeGesture(&gesture);
    return 0;
}
