// A check box that stands for one setting stored as 0 or 1: it loads the stored value and stores
// its own.
#pragma once

#include <toolkit/CheckBox.h>

#include <cstdint>

class SettingCheckBox : public CheckBox {
public:
    // The label is a phrase key; the default is what an unset setting reads as.
    struct Spec {
        const char* labelKey;
        const char* setting;
        int32_t defaultValue;
    };

    SettingCheckBox(HWND parent, const Spec& spec);

    void Load();
    void Store() const;
    bool DiffersFromStored() const;

    const char* Setting() const { return m_setting; }

private:
    bool StoredChecked() const;

    const char* m_setting { nullptr };
    int32_t m_default { 0 };
};
