// What the toolkit's wrappers of the platform's own controls (EDIT, CAPEDIT, COMBOBOX) share: the
// wrapper is found from the control's "Yarvo" property, and messages it leaves alone go to the
// procedure of the control's class.
#pragma once

#include <windows.h>

#include <common/TextConversion.h>

const WideString& BindingPropertyName();

// The wrapper bound to the control; null before it binds and after it unbinds.
template <typename Wrapper>
Wrapper* BoundWrapper(HWND control)
{
    return static_cast<Wrapper*>(GetPropW(control, BindingPropertyName().c_str()));
}

// The class's own procedure, looked up each time: one wrapper may sit on several classes.
LRESULT CallNativeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
