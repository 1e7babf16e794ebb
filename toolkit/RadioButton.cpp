#include "toolkit/RadioButton.h"

#include "toolkit/PushButton.h"

RadioButton::RadioButton(HWND parent, const WCHAR* label, RadioButton* previous)
    : ToggleControl(parent, label, Kind::Radio)
    , m_previous(previous)
{
    if (!previous)
        return;
    // Inserted after `previous`, so a group can also grow in the middle.
    m_next = previous->m_next;
    if (m_next)
        m_next->m_previous = this;
    previous->m_next = this;
}

RadioButton::~RadioButton()
{
    if (m_previous)
        m_previous->m_next = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
}

void RadioButton::SetChecked(bool checked)
{
    if (checked == IsChecked())
        return;
    if (checked) {
        for (RadioButton* other = m_previous; other; other = other->m_previous)
            other->StoreChecked(false);
        for (RadioButton* other = m_next; other; other = other->m_next)
            other->StoreChecked(false);
    }
    StoreChecked(checked);
}

void RadioButton::Activate()
{
    if (!Accepts())
        return;
    SetChecked(true);
    PostControlCommand(hwnd());
}
