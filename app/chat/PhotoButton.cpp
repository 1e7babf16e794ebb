#include "PhotoButton.h"

#include "PhotoWindow.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <new>

PhotoButton::PhotoButton(HWND chat)
    : ChatButton(chat)
{
}

void PhotoButton::SetPressed(bool pressed)
{
    m_isPressed = pressed;
    Invalidate(true);
}

// A new window on every press; it deletes itself when it closes.
void PhotoButton::OpenPhotoWindow()
{
    auto* window = new (std::nothrow) PhotoWindow(GetParent(hwnd()));
    if (!window)
        return;
    window->SetCaptionsAllowed(m_photoWindowMode != 0);
    window->Show();
}

LRESULT PhotoButton::OnKey(HWND, UINT key, BOOL down, SHORT, WORD keyDataHigh)
{
    const bool press = key == VK_RETURN || key == VK_SPACE;
    if (!down) {
        if (press && m_isPressed) {
            OpenPhotoWindow();
            SetPressed(false);
        }
        return 0;
    }
    if (IsRepeat(keyDataHigh))
        return 0;
    if (press)
        SetPressed(true);
    else
        PassDirectionKey(key);
    return 0;
}

LRESULT PhotoButton::OnLButtonUp(HWND window, int, int, UINT)
{
    if (GetCapture() == window)
        ReleaseCapture();
    if (m_isPressed)
        OpenPhotoWindow();
    SetPressed(false);
    return 0;
}

LRESULT PhotoButton::OnKillFocus(HWND window, HWND gaining)
{
    if (GetCapture() == window)
        ReleaseCapture();
    return ChatButton::OnKillFocus(window, gaining);
}

LRESULT PhotoButton::OnPaint(HWND)
{
    PaintFace(Phrase("capture photo"), m_isPressed);
    return 0;
}
