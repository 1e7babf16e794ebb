// The chat's photo input: a button that opens the photo window, where the picture is taken and
// sent from.
#pragma once

#include <toolkit/Window.h>

#include <cstdint>

class PhotoButton : public Window {
public:
    explicit PhotoButton(HWND chat);

    bool IsPressed() const { return m_isPressed; }
    // Whether the photo window offers captions; set from the chat's service type.
    void SetPhotoWindowMode(uint8_t mode) { m_photoWindowMode = mode; }

protected:
    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;

private:
    void SetPressed(bool pressed);
    void OpenPhotoWindow();

    bool m_hasFocus { false };
    bool m_isPressed { false };
    uint8_t m_photoWindowMode { 0 };
};
