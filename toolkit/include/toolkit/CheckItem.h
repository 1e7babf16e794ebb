// A list row holding a labelled check box; a tap, Enter or the menu key flips it while enabled.
#pragma once

#include "toolkit/LabelItem.h"

class CheckItem : public LabelItem {
public:
    CheckItem(ListControl* list, std::u16string label, bool enabled, bool checked);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    void Toggle();

    bool isEnabled { true };
    bool isChecked { false };
};
