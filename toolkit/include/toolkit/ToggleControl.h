// What a check box and an option button share: a label, a checked state, enabled and locked
// flags, drawing through the theme, and the keys and taps that change it.
#pragma once

#include "toolkit/Window.h"

#include <string>

class ToggleControl : public Window {
public:
    bool IsChecked() const { return m_checked; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // A locked control ignores taps and keys but still shows its state.
    void SetLocked(bool locked) { m_locked = locked; }
    const std::u16string& Label() const { return m_label; }

protected:
    enum class Kind { CheckBox = 0, Radio = 1 };
    ToggleControl(HWND parent, const WCHAR* label, Kind kind);

    // A tap or an activation key: flips a box, picks an option.
    virtual void Activate() = 0;
    bool Accepts() const { return m_enabled && !m_locked; }
    void StoreChecked(bool checked);

    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;

private:
    Kind m_kind { Kind::CheckBox };
    bool m_checked { false };
    std::u16string m_label;
    bool m_enabled { true };
    bool m_locked { false };
    bool m_focused { false };
};
