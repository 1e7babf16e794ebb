#include "toolkit/ComboBox.h"

#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/NativeControl.h"

namespace {

constexpr DWORD kComboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWNLIST;
// The height of the dropped list; the field keeps its own.
constexpr int kListHeight = 200;

}

ComboBox::ComboBox(HWND parent)
    : Window(WC_COMBOBOX, u"", kComboStyle, 0, 0, 0, kListHeight, parent, GetModuleHandleW(nullptr))
{
    SetPropW(hwnd(), BindingPropertyName().c_str(), this);
    SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboBox::WndProc));
}

ComboBox::~ComboBox()
{
    // The native window goes with the base; unbind first so its last messages find no object.
    RemovePropW(hwnd(), BindingPropertyName().c_str());
}

void ComboBox::SelectString(const WCHAR* text)
{
    LRESULT found = SendMessageW(hwnd(), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    SendMessageW(hwnd(), CB_SETCURSEL, found == CB_ERR ? 0 : static_cast<WPARAM>(found), 0);
}

int ComboBox::GetSelection() const
{
    return static_cast<int>(SendMessageW(hwnd(), CB_GETCURSEL, 0, 0));
}

LRESULT ComboBox::OnKeyDown(UINT key, LPARAM keyData)
{
    HWND parent = GetParent(hwnd());
    const bool dropped = CallNativeProcedure(hwnd(), CB_GETDROPPEDSTATE, 0, 0) != 0;
    switch (key) {
    case VK_TAB:
        PostTabToParent(hwnd(), keyData);
        return 1;
    case VK_LEFT:
        SendMessageW(parent, WM_NEXTDLGCTL, 1, 0);
        return 1;
    case VK_RIGHT:
        SendMessageW(parent, WM_NEXTDLGCTL, 0, 0);
        return 1;
    case VK_UP:
    case VK_DOWN:
        if (dropped)
            break;
        SendMessageW(parent, WM_NEXTDLGCTL, key == VK_UP ? 1 : 0, 0);
        return 1;
    default:
        break;
    }
    return CallNativeProcedure(hwnd(), WM_KEYDOWN, key, keyData);
}

LRESULT CALLBACK ComboBox::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unbound, the control is the platform's own.
    if (auto* combo = BoundWrapper<ComboBox>(window)) {
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        if (message == WM_KEYDOWN)
            return combo->OnKeyDown(static_cast<UINT>(wParam), lParam);
        if (message == WM_SETFOCUS)
            ScrollParentToChild(window);
    }
    return CallNativeProcedure(window, message, wParam, lParam);
}
