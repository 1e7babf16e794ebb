#include "toolkit/HtmlViewHost.h"

#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"

#include <htmlctrl.h>

namespace {

constexpr DWORD kHostStyle = WS_CHILD | WS_TABSTOP;
constexpr DWORD kViewerStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED;
constexpr int kInitialSize = 100;

}

HtmlViewHost::HtmlViewHost(HWND parent)
    : Window(GetControlWindowClass().Name(), u"", kHostStyle, 0, 0, kInitialSize, kInitialSize, parent,
             GetModuleHandleW(nullptr))
{
    m_viewer = CreateWindowExW(0, DISPLAYCLASS, nullptr, kViewerStyle, 0, 0, kInitialSize, kInitialSize, hwnd(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    Show();
}

HtmlViewHost::~HtmlViewHost() = default;

LRESULT HtmlViewHost::OnSize(HWND window, UINT type, int width, int height)
{
    if (m_viewer)
        MoveWindow(m_viewer, 0, 0, width, height, TRUE);
    return Window::OnSize(window, type, width, height);
}

LRESULT HtmlViewHost::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (down) {
        switch (key) {
        case VK_TAB:
            PostTabToParent(window, MAKELONG(static_cast<WORD>(keyDataLow), keyDataHigh));
            return 0;
        case VK_UP:
            PostMessageW(GetParent(window), WM_NEXTDLGCTL, 1, 0);
            return 0;
        case VK_DOWN:
            PostMessageW(GetParent(window), WM_NEXTDLGCTL, 0, 0);
            return 0;
        default:
            break;
        }
    }
    return Window::OnKey(window, key, down, keyDataLow, keyDataHigh);
}
