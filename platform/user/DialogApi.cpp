// Dialog navigation: IsDialogMessageW, tab order and the dialog class's default procedure.
#include "user/WindowManager.h"

#include <windows.h>

using platform::user::Window;
using platform::user::WindowManager;

namespace {

bool is_tab_stop(Window* w)
{
    return (w->style & WS_TABSTOP) && w->is_visible_flag() && w->is_enabled_flag() && !w->destroy_sent;
}

// The procedure of "#32770": the dialog procedure kept at DWLP_DLGPROC first, then the defaults.
LRESULT CALLBACK dialog_class_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefDlgProcW(hwnd, message, wparam, lparam);
}

const bool g_dialog_class_registered = [] {
    WNDCLASSW cls {};
    cls.lpfnWndProc = dialog_class_procedure;
    cls.cbWndExtra = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
    cls.lpszClassName = u"#32770";
    return RegisterClassW(&cls) != 0;
}();

}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    auto& wm = WindowManager::instance();
    auto guard = wm.lock();
    Window* d = wm.find(dialog);
    if (!d)
        return nullptr;
    const auto& items = d->children;
    if (items.empty())
        return nullptr;
    int n = static_cast<int>(items.size());
    int start = -1;
    Window* c = control ? wm.find(control) : nullptr;
    while (c && c->parent != d)
        c = c->parent;
    for (int i = 0; i < n; ++i)
        if (items[i] == c)
            start = i;
    int step = previous ? -1 : 1;
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        Window* item = items[((start + step * k) % n + n) % n];
        if (is_tab_stop(item))
            return item->handle();
    }
    return nullptr;
}

LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto dialog_procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
    if (dialog_procedure && dialog_procedure(hwnd, message, wparam, lparam))
        return GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
    switch (message) {
    case WM_NEXTDLGCTL: {
        HWND target = lparam ? reinterpret_cast<HWND>(wparam) : GetNextDlgTabItem(hwnd, GetFocus(), wparam != 0);
        if (!target)
            return 0;
        SetFocus(target);
        // Beyond SetFocus, the dialog manager selects the whole text of a control that takes a
        // selection (an edit), so what is typed there replaces it.
        if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageW(target, EM_SETSEL, 0, -1);
        return 0;
    }
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CLOSE:
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_SETFOCUS: {
        HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        if (first)
            SetFocus(first);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (!dialog || !msg || !msg->hwnd)
        return FALSE;
    auto& wm = WindowManager::instance();
    if (!wm.is_descendant(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        UINT vk = static_cast<UINT>(msg->wParam);
        bool navigation = vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN;
        if (navigation) {
            LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
            bool wants = code & DLGC_WANTALLKEYS;
            if (vk == VK_TAB)
                wants = wants || (code & DLGC_WANTTAB);
            if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN)
                wants = wants || (code & DLGC_WANTARROWS);
            if (!wants) {
                bool shift = GetKeyState(VK_SHIFT) & 0x8000;
                switch (vk) {
                case VK_TAB:
                    SendMessageW(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                    SendMessageW(dialog, WM_NEXTDLGCTL, 1, 0);
                    return TRUE;
                case VK_RIGHT:
                case VK_DOWN:
                    SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
                    return TRUE;
                case VK_RETURN:
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
                    return TRUE;
                case VK_ESCAPE:
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                    return TRUE;
                default:
                    break;
                }
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}
