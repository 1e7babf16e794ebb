// The chat's photo input: a button that opens the photo window, where the picture is taken and
// sent from.
#pragma once

#include "ChatButton.h"

#include <cstdint>

class PhotoButton : public ChatButton {
public:
    explicit PhotoButton(HWND chat);

    bool IsPressed() const { return m_isPressed; }
    // Whether the photo window offers captions; set from the chat's service type.
    void SetPhotoWindowMode(uint8_t mode) { m_photoWindowMode = mode; }

protected:
    void OnStylusPress() override { SetPressed(true); }

    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys) override;
    LRESULT OnPaint(HWND window) override;

private:
    void SetPressed(bool pressed);
    void OpenPhotoWindow();

    bool m_isPressed { false };
    uint8_t m_photoWindowMode { 0 };
};
