// Dialog set-up, the Back key, the navigation-bar text, activation, the input panel,
// tap-and-hold, special folders and shortcuts.
#include "controls/SystemClasses.h"
#include "kernel/DeviceRoot.h"
#include "shell/InputPanel.h"
#include "shell/NavigationBar.h"
#include "shell/ShellMetrics.h"
#include "user/InputRouter.h"

#include <aygshell.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace platform::shell;

namespace {

// Set on windows SHInitDialog sized to the work area.
constexpr const char16_t* kSizedToWorkArea = u"#ShellSized";

}

BOOL SHInitDialog(PSHINITDLGINFO info)
{
    if (!info || !info->hDlg || !IsWindow(info->hDlg))
        return FALSE;
    if (!(info->dwMask & SHIDIM_FLAGS))
        return TRUE;
    DWORD flags = info->dwFlags;
    if (flags & SHIDIF_SIPDOWN)
        InputPanel::instance().show(false);
    if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
        bool leave_menu_bar = !(flags & (SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR));
        RECT area = WorkArea(leave_menu_bar);
        MoveWindow(info->hDlg, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        // Such a window follows the input panel (SHHandleWMSettingChange).
        if (leave_menu_bar)
            SetPropW(info->hDlg, kSizedToWorkArea, reinterpret_cast<HANDLE>(1));
    }
    NavigationBar::ask_done(info->hDlg, (flags & SHIDIF_DONEBUTTON) != 0);
    return TRUE;
}

BOOL SHInitExtraControls(void)
{
    platform::controls::RegisterSystemClasses();
    return TRUE;
}

void SHSendBackToFocusWindow(UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND focus = GetFocus();
    if (!focus)
        focus = GetActiveWindow();
    if (!focus)
        return;
    // A window with the focus that hands the key back here (a form focused itself) has nothing
    // below it to take the key: the default handling has it.
    static thread_local HWND t_sending = nullptr;
    if (focus == t_sending) {
        DefWindowProcW(focus, message, wparam, lparam);
        return;
    }
    HWND outer = t_sending;
    t_sending = focus;
    SendMessageW(focus, message, wparam, lparam);
    t_sending = outer;
}

BOOL SHSetNavBarText(HWND, LPCWSTR text)
{
    NavigationBar::instance().set_text(text ? text : u"");
    return TRUE;
}

int SHGetNavBarText(LPWSTR out, int size)
{
    const std::u16string& text = NavigationBar::instance().text();
    if (!out || size <= 0)
        return static_cast<int>(text.size());
    int n = std::min<int>(size - 1, static_cast<int>(text.size()));
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n;
}

BOOL SHHandleWMActivate(HWND, WPARAM wparam, LPARAM, SHACTIVATEINFO* info, DWORD)
{
    if (!info)
        return FALSE;
    if (LOWORD(wparam) == WA_INACTIVE) {
        info->fActive = 0;
        info->fSipOnDeactivation = InputPanel::instance().visible() ? 1 : 0;
        info->hwndLastFocus = GetFocus();
    } else {
        info->fActive = 1;
    }
    return TRUE;
}

BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wparam, LPARAM, SHACTIVATEINFO* info)
{
    if (!info)
        return FALSE;
    if (wparam != SPI_SETSIPINFO)
        return TRUE;
    info->fSipUp = InputPanel::instance().visible() ? 1 : 0;
    if (hwnd && IsWindow(hwnd) && GetPropW(hwnd, kSizedToWorkArea)) {
        RECT area = WorkArea(true);
        RECT now {};
        GetWindowRect(hwnd, &now);
        if (now.bottom != area.bottom)
            MoveWindow(hwnd, now.left, now.top, now.right - now.left, area.bottom - now.top, TRUE);
    }
    return TRUE;
}

BOOL SipShowIM(DWORD flags)
{
    return InputPanel::instance().show((flags & SIPF_ON) != 0);
}

BOOL SipGetInfo(SIPINFO* info)
{
    if (!info)
        return FALSE;
    info->fdwFlags = SIPF_DOCKED | (InputPanel::instance().visible() ? SIPF_ON : 0);
    info->rcVisibleDesktop = InputPanel::instance().visible_desktop();
    info->rcSipRect = InputPanel::instance().panel_rect();
    info->dwImDataSize = 0;
    return TRUE;
}

BOOL SHSipPreference(HWND, SIPSTATE state)
{
    if (state == SIP_UP)
        return InputPanel::instance().show(true);
    if (state == SIP_DOWN || state == SIP_FORCEDOWN)
        return InputPanel::instance().show(false);
    return TRUE;
}

DWORD SHRecognizeGesture(SHRGINFO* info)
{
    if (!info || !info->hwndClient || !IsWindow(info->hwndClient))
        return 0;
    // How long the stylus must stay down, and how far it may wander meanwhile.
    const DWORD hold = 500;
    const int slop = Scaled(5);
    POINT down = info->ptDown;
    ClientToScreen(info->hwndClient, &down);
    // The hold is judged by the input's own times, not by when a busy program came to ask: a
    // release stamped within the hold is a tap, even when its message was taken elsewhere.
    auto& input = platform::user::InputRouter::instance();
    const DWORD pressed = input.last_press().at;
    for (;;) {
        const platform::user::InputRouter::Press press = input.last_press();
        if (press.at != pressed)
            return 0; // pressed again since: this press ended first
        if (press.released_at) {
            if (*press.released_at - pressed < hold)
                return 0;
            break;
        }
        MSG msg {};
        if (PeekMessageW(&msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
            return 0;
        if (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) {
            POINT p { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
            ClientToScreen(msg.hwnd, &p);
            if (std::abs(p.x - down.x) > slop || std::abs(p.y - down.y) > slop)
                return 0;
            PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
        if (input.now() - pressed >= hold)
            break;
        Sleep(10);
    }
    HWND target = info->hwndClient;
    if (info->dwFlags & SHRG_NOTIFYPARENT) {
        if (HWND parent = GetParent(target)) {
            NMHDR nm {};
            nm.hwndFrom = target;
            nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(target));
            nm.code = GN_CONTEXTMENU;
            SendMessageW(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
        }
    } else {
        SendMessageW(target, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), MAKELPARAM(down.x, down.y));
    }
    return GN_CONTEXTMENU;
}

BOOL SHGetSpecialFolderPath(HWND, LPWSTR path, int folder, BOOL create)
{
    const char16_t* device = nullptr;
    switch (folder) {
    case CSIDL_PROGRAMS: device = u"\\Windows\\Start Menu\\Programs"; break;
    case CSIDL_PERSONAL: device = u"\\My Documents"; break;
    case CSIDL_FAVORITES: device = u"\\Windows\\Favorites"; break;
    case CSIDL_STARTUP: device = u"\\Windows\\StartUp"; break;
    case CSIDL_RECENT: device = u"\\Windows\\Recent"; break;
    case CSIDL_STARTMENU: device = u"\\Windows\\Start Menu"; break;
    case CSIDL_DESKTOPDIRECTORY: device = u"\\Windows\\Desktop"; break;
    case CSIDL_FONTS: device = u"\\Windows\\Fonts"; break;
    case CSIDL_APPDATA: device = u"\\Application Data"; break;
    case CSIDL_WINDOWS: device = u"\\Windows"; break;
    case CSIDL_PROGRAM_FILES: device = u"\\Program Files"; break;
    case CSIDL_MYPICTURES: device = u"\\My Documents\\My Pictures"; break;
    default: break;
    }
    if (!path || !device) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string text = device;
    if (create) {
        // Each level in turn; existing ones are fine.
        for (size_t i = 1; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\\')
                CreateDirectoryW(text.substr(0, i).c_str(), nullptr);
        }
    }
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = 0;
    return TRUE;
}

BOOL SHCreateShortcut(LPWSTR shortcut, LPWSTR target)
{
    if (!shortcut || !target)
        return FALSE;
    std::u16string body = std::u16string(target);
    std::string prefix = std::to_string(body.size()) + "#";
    int n = WideCharToMultiByte(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes = prefix + std::string(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), bytes.data() + prefix.size(), n,
                            nullptr, nullptr);
    HANDLE file = CreateFileW(shortcut, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
    CloseHandle(file);
    return ok;
}
