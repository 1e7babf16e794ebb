// The chat's own input buttons (push-to-talk, photo): children of the chat window that take every
// key, hand the direction keys back to the chat and press under the stylus. They share one face:
// the theme's button face, an inner edge that sinks while the button is held, its phrase centred
// in bold, and the focus rectangle while it has the focus.
#pragma once

#include <toolkit/Window.h>

#include <string>

class ChatButton : public Window {
public:
    explicit ChatButton(HWND chat);

protected:
    // The stylus came down on the button, which now has the focus and the capture.
    virtual void OnStylusPress() = 0;

    // Left and right go to the chat, which switches the input mode; up and down move the focus.
    void PassDirectionKey(UINT key) const;
    // An auto-repeated key down, from the key data's high word.
    static bool IsRepeat(WORD keyDataHigh) { return (keyDataHigh & KF_REPEAT) != 0; }
    void PaintFace(const std::u16string& text, bool pressed) const;

    LRESULT OnGetDlgCode(HWND window, MSG* message) override;
    LRESULT OnKillFocus(HWND window, HWND gaining) override;
    LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;

private:
    bool m_hasFocus { false };
};
