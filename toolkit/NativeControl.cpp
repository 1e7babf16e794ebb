#include "toolkit/NativeControl.h"

const WideString& BindingPropertyName()
{
    static const WideString name = Utf8ToWide("Yarvo");
    return name;
}

LRESULT CallNativeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WCHAR className[64] {};
    GetClassNameW(window, className, 64);
    WNDCLASSW native {};
    if (!GetClassInfoW(nullptr, className, &native) || !native.lpfnWndProc)
        return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(native.lpfnWndProc, window, message, wParam, lParam);
}
