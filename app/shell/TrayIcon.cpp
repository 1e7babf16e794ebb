#include "TrayIcon.h"

#include "BubbleHtml.h"
#include "MainWindow.h"
#include "contacts/ContactItem.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/IconComposer.h>
#include <common/PlatformFamily.h>
#include <common/TextConversion.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

#include <new>

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
constexpr UINT kBlinkInterval = 1000;
constexpr DWORD kBubbleId = 1;
// {F41153EC-18E4-4D68-B1F3-E122F476D0EC}
constexpr CLSID kBubbleClass { 0xF41153EC, 0x18E4, 0x4D68, { 0xB1, 0xF3, 0xE1, 0x22, 0xF4, 0x76, 0xD0, 0xEC } };
constexpr WORD kProgramIcon = 100;

HICON LoadIconResource(const char16_t* name, int size)
{
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, 0));
}

// The program's icon with a presence's overlay painted over it.
HICON ComposePresenceIcon(int32_t presence, int size)
{
    IconResource overlay {};
    QV_GetStateOverlayIconResource(&overlay, presence);
    IconComposer composer(size, size);
    if (!composer.DrawResourceIcon(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon), false))
        return nullptr;
    if (overlay.module)
        composer.DrawResourceIcon(overlay.module, overlay.name, true);
    return composer.CreateIcon();
}

void BringProgramToFront()
{
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(kActivateMessage), 0, 0);
}

}

TrayIcon::TrayIcon()
    : NotifyIconWindow(nullptr)
    , SingleInstance(Components().trayIcon)
{
    const int size = GetSystemMetrics(SM_CXSMICON);
    if (IsSmartPhone()) {
        m_offlineIcon.Adopt(LoadIconResource(u"SP_OFFLINE", size));
        m_onlineIcon.Adopt(LoadIconResource(u"SP_ONLINE", size));
        m_unreadIcon.Adopt(LoadIconResource(u"SP_MESSAGES", size));
    } else {
        m_offlineIcon.Adopt(LoadIconResource(u"MORVANTA_GRAY", size));
        m_onlineIcon.Adopt(LoadIconResource(MAKEINTRESOURCEW(kProgramIcon), size));
        m_awayIcon.Adopt(ComposePresenceIcon(2, size));
        m_busyIcon.Adopt(ComposePresenceIcon(5, size));
        m_invisibleIcon.Adopt(ComposePresenceIcon(3, size));
        m_unreadIcon.Adopt(LoadIconResource(u"MESSAGE_UNREAD", size));
    }
    m_bubbleTitle = Phrase("application name");
    OwnedService primary(QV_GetPrimaryService());
    if (primary)
        m_serviceSubscription.Reset(QV_ServiceSubscribe(&CallSubscriber<TrayIcon, &TrayIcon::UpdateIcon>,
                                                        primary.Get(), this));
    m_stateSubscription.Reset(QV_VariantSubscribe(&CallSubscriber<TrayIcon, &TrayIcon::UpdateIcon>,
                                                  kVariantConnectionState, this));
    m_unreadSubscription.Reset(QV_VariantSubscribe(&TrayIcon::OnUnreadChanged, kVariantUnreadCount, this));
    UpdateIcon();
    if (QV_GetSettingLong("Core/TrayIcon/Show", 1) != 0)
        Show();
}

TrayIcon::~TrayIcon()
{
    if (m_blinkTimerRunning)
        KillTimer(hwnd(), kBlinkTimer);
    RemoveBubble();
    // The shell keeps the icon until the base takes it away; it must not show a destroyed one.
    if (IsAdded()) {
        iconData.hIcon = nullptr;
        Shell_NotifyIcon(NIM_MODIFY, &iconData);
    }
}

HICON TrayIcon::PresenceIcon(int32_t presence) const
{
    if (IsSmartPhone())
        return presence ? m_onlineIcon.Get() : m_offlineIcon.Get();
    switch (presence) {
    case 0: return m_offlineIcon.Get();
    case 2: return m_awayIcon.Get();
    case 3: return m_invisibleIcon.Get();
    case 5: return m_busyIcon.Get();
    default: return m_onlineIcon.Get();
    }
}

void TrayIcon::UpdateIcon()
{
    int32_t presence = 0;
    if (QV_GetVariantLong(kVariantConnectionState) == ConnectionState::Online) {
        OwnedService primary(QV_GetPrimaryService());
        ServiceData data {};
        data.size = sizeof data;
        if (primary)
            QV_GetServiceData(primary.Get(), &data);
        presence = data.autoConnect;
    }
    HICON icon = PresenceIcon(presence);
    if (QV_GetVariantLong(kVariantUnreadCount) != 0 && (GetTickCount() / 1000) % 2 == 1)
        icon = m_unreadIcon.Get();
    iconData.hIcon = icon;
    if (IsAdded())
        Shell_NotifyIcon(NIM_MODIFY, &iconData);
}

intptr_t TrayIcon::OnUnreadChanged(void* context, void*)
{
    auto* tray = static_cast<TrayIcon*>(context);
    tray->UpdateIcon();
    const int32_t unread = QV_GetVariantLong(kVariantUnreadCount);
    if (unread == 0) {
        tray->RemoveBubble();
        if (tray->m_blinkTimerRunning) {
            KillTimer(tray->hwnd(), kBlinkTimer);
            tray->m_blinkTimerRunning = false;
        }
        return 0;
    }
    if (!tray->m_blinkTimerRunning) {
        SetTimer(tray->hwnd(), kBlinkTimer, kBlinkInterval, nullptr);
        tray->m_blinkTimerRunning = true;
    }
    tray->m_bubbleHtml = NewMessageBubbleHtml(unread == 1 ? Phrase("new message") : PhraseWithCount("x new messages", unread),
                                    Phrase("open application"), Phrase("dismiss"));
    if (tray->m_bubble) {
        tray->m_bubble->pszHTML = tray->m_bubbleHtml.c_str();
        SHNotificationUpdate(SHNUM_HTML, tray->m_bubble.get());
        return 0;
    }
    tray->m_bubble.reset(new (std::nothrow) SHNOTIFICATIONDATA {});
    if (!tray->m_bubble)
        return 0;
    SHNOTIFICATIONDATA& bubble = *tray->m_bubble;
    bubble.cbStruct = sizeof bubble;
    bubble.dwID = kBubbleId;
    bubble.npPriority = SHNP_INFORM;
    bubble.csDuration = 0;
    bubble.hicon = tray->m_unreadIcon.Get();
    bubble.grfFlags = SHNF_STRAIGHTTOTRAY | SHNF_SILENT;
    bubble.clsid = kBubbleClass;
    bubble.hwndSink = tray->hwnd();
    bubble.pszHTML = tray->m_bubbleHtml.c_str();
    bubble.pszTitle = tray->m_bubbleTitle.c_str();
    bubble.lParam = 0;
    SHNotificationAdd(&bubble);
    return 0;
}

void TrayIcon::RemoveBubble()
{
    if (!m_bubble)
        return;
    SHNotificationRemove(&kBubbleClass, kBubbleId);
    m_bubble.reset();
}

LRESULT TrayIcon::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        UpdateIcon();
        return 0;
    }
    if (message == kCallbackMessage && (lParam == WM_LBUTTONDOWN || lParam == WM_LBUTTONDBLCLK))
        BringProgramToFront();
    if (message == kCallbackMessage || message == WM_COMMAND) {
        if (LOWORD(wParam) == kBubbleCommandOpen)
            BringProgramToFront();
        // Open, dismiss or a tap on the icon: the bubble has been seen; the blinking goes on.
        RemoveBubble();
    }
    return NotifyIconWindow::WindowProc(window, message, wParam, lParam);
}

TrayIcon* GetTrayIcon()
{
    return MakeOnce(Components().trayIcon);
}
