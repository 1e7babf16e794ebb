#include "toolkit/NotifyIconWindow.h"

#include "toolkit/ControlWindowClass.h"

NotifyIconWindow::NotifyIconWindow(HICON icon)
    : Window(GetControlWindowClass().Name(), u"", 0, 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr))
{
    iconData.cbSize = sizeof(iconData);
    iconData.hWnd = hwnd();
    iconData.uID = kIconId;
    iconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    iconData.uCallbackMessage = kCallbackMessage;
    iconData.hIcon = icon;
}

NotifyIconWindow::~NotifyIconWindow()
{
    Remove();
}

void NotifyIconWindow::Remove()
{
    if (m_added) {
        Shell_NotifyIcon(NIM_DELETE, &iconData);
        m_added = false;
    }
}

void NotifyIconWindow::Show()
{
    // Added only when the shell took it, so a later Show tries again.
    if (!m_added)
        m_added = Shell_NotifyIcon(NIM_ADD, &iconData) != FALSE;
}
