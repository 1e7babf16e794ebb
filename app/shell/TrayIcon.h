// The program's icon in the phone's notification area: the primary service's state and presence,
// alternating each second with the unread icon while messages wait, and the new-message bubble
// offering to open the program or to dismiss it. A tap on either brings the program to the front.
#pragma once

#include "ComponentTable.h"

#include <toolkit/IconHandle.h>
#include <toolkit/NotifyIconWindow.h>

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <aygshell.h>

#include <memory>
#include <string>

class TrayIcon : public NotifyIconWindow, public SingleInstance<TrayIcon> {
public:
    TrayIcon();
    ~TrayIcon() override;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    bool IsBubbleShown() const { return m_bubble != nullptr; }
    bool IsBlinking() const { return m_blinkTimerRunning; }
    HICON CurrentIcon() const { return iconData.hIcon; }
    HICON UnreadIcon() const { return m_unreadIcon.Get(); }
    HICON PresenceIcon(int32_t presence) const;

private:
    static intptr_t OnUnreadChanged(void* context, void* parameter);
    void UpdateIcon();
    void RemoveBubble();

    std::unique_ptr<SHNOTIFICATIONDATA> m_bubble;
    std::u16string m_bubbleHtml;
    std::u16string m_bubbleTitle;
    IconHandle m_offlineIcon;
    IconHandle m_onlineIcon;
    IconHandle m_awayIcon;
    IconHandle m_busyIcon;
    IconHandle m_invisibleIcon;
    IconHandle m_unreadIcon;
    bool m_blinkTimerRunning { false };
    OwnedSubscription m_serviceSubscription;
    OwnedSubscription m_stateSubscription;
    OwnedSubscription m_unreadSubscription;
};

// The slot's tray icon, made on first call; null when it cannot be made.
TrayIcon* GetTrayIcon();
