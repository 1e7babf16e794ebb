#include "SettingCheckBox.h"

#include <language/Phrase.h>

#include <api/Settings.h>

SettingCheckBox::SettingCheckBox(HWND parent, const Spec& spec)
    : CheckBox(parent, Phrase(spec.labelKey).c_str())
    , m_setting(spec.setting)
    , m_default(spec.defaultValue)
{
}

bool SettingCheckBox::StoredChecked() const
{
    return QV_GetSettingLong(m_setting, m_default) != 0;
}

void SettingCheckBox::Load()
{
    SetChecked(StoredChecked());
}

void SettingCheckBox::Store() const
{
    QV_SetSettingLong(m_setting, IsChecked() ? 1 : 0);
}

bool SettingCheckBox::DiffersFromStored() const
{
    return IsChecked() != StoredChecked();
}
