// A labelled check box; each tap or activation key flips it and tells the parent.
#pragma once

#include "toolkit/ToggleControl.h"

class CheckBox : public ToggleControl {
public:
    CheckBox(HWND parent, const WCHAR* label);

    void SetChecked(bool checked) { StoreChecked(checked); }

protected:
    void Activate() override;
};
