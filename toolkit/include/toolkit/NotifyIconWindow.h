// A hidden window that owns one icon in the notification area. The first Show puts the icon
// there and destruction takes it away; taps on it arrive as WM_APP (wParam the icon's id, lParam
// the stylus message), which a subclass handles in its WindowProc.
#pragma once

#include "toolkit/Window.h"

#include <shellapi.h>

class NotifyIconWindow : public Window {
public:
    static constexpr UINT kIconId = 0x8000;
    static constexpr UINT kCallbackMessage = WM_APP;

    explicit NotifyIconWindow(HICON icon);
    ~NotifyIconWindow() override;

    // Adds the icon once; the window itself is never shown.
    void Show() override;
    // Takes the icon out of the notification area; the next Show adds it again.
    void Remove();
    bool IsAdded() const { return m_added; }

protected:
    // Kept for every later call: a subclass changes hIcon and tells the shell with NIM_MODIFY.
    NOTIFYICONDATAW iconData {};

private:
    bool m_added { false };
};
