// An option button. The buttons of one option group are chained to each other; picking one
// clears the rest of its chain, so at most one of a group is checked.
#pragma once

#include "toolkit/ToggleControl.h"

class RadioButton : public ToggleControl {
public:
    // Joins the group of `previous` after it; null starts a new group.
    RadioButton(HWND parent, const WCHAR* label, RadioButton* previous);
    ~RadioButton() override;

    void SetChecked(bool checked);
    RadioButton* Previous() const { return m_previous; }
    RadioButton* Next() const { return m_next; }

protected:
    void Activate() override;

private:
    RadioButton* m_previous { nullptr };
    RadioButton* m_next { nullptr };
};
