#include "toolkit/CheckBox.h"

#include "toolkit/PushButton.h"

CheckBox::CheckBox(HWND parent, const WCHAR* label)
    : ToggleControl(parent, label, Kind::CheckBox)
{
}

void CheckBox::Activate()
{
    if (!Accepts())
        return;
    StoreChecked(!IsChecked());
    PostControlCommand(hwnd());
}
