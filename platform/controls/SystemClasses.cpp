#include "controls/SystemClasses.h"

#include "controls/ButtonControl.h"
#include "controls/ComboBoxControl.h"
#include "controls/EditControl.h"
#include "controls/HtmlView.h"
#include "controls/StaticControl.h"

#include <windows.h>

#include <mutex>

namespace platform::controls {

namespace {

// The input panel follows edits inside windows holding one of these; it draws nothing.
LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

struct RegisterAtLoad {
    RegisterAtLoad() { RegisterSystemClasses(); }
} g_register_at_load;

}

void RegisterSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        EditControl::Register();
        StaticControl::Register();
        ButtonControl::Register();
        ComboBoxControl::Register();
        HtmlView::Register();
        WNDCLASSW wc {};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = SipPrefProc;
        wc.lpszClassName = WC_SIPPREF;
        RegisterClassW(&wc);
    });
}

}
