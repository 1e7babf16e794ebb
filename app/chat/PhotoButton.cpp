#include "PhotoButton.h"

#include "ChatButtonFace.h"
#include "PhotoWindow.h"

#include <toolkit/ControlWindowClass.h>

#include <api/Api.h>
#include <common/TextConversion.h>

#include <new>

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_TABSTOP;
constexpr int kInitialSize = 100;

bool IsRepeat(WORD keyDataHigh)
{
    return (keyDataHigh & KF_REPEAT) != 0;
}

}

PhotoButton::PhotoButton(HWND chat)
    : Window(GetControlWindowClass().Name(), u"", kButtonStyle, 0, 0, kInitialSize, kInitialSize, chat, nullptr)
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

LRESULT PhotoButton::OnGetDlgCode(HWND, MSG*)
{
    return DLGC_WANTALLKEYS;
}

LRESULT PhotoButton::OnKey(HWND window, UINT key, BOOL down, SHORT, WORD keyDataHigh)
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
    if (press) {
        SetPressed(true);
    } else if (key == VK_UP || key == VK_DOWN) {
        PostMessageW(GetParent(window), WM_NEXTDLGCTL, key == VK_UP ? 1 : 0, 0);
    } else if (key == VK_LEFT || key == VK_RIGHT) {
        SendMessageW(GetParent(window), WM_KEYDOWN, key, 0);
    }
    return 0;
}

LRESULT PhotoButton::OnLButtonDown(HWND window, BOOL doubleClick, int, int, UINT)
{
    if (doubleClick)
        return 0;
    SetFocus(window);
    SetCapture(window);
    SetPressed(true);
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

LRESULT PhotoButton::OnSetFocus(HWND, HWND)
{
    m_hasFocus = true;
    Invalidate(true);
    return 0;
}

LRESULT PhotoButton::OnKillFocus(HWND window, HWND)
{
    m_hasFocus = false;
    if (GetCapture() == window)
        ReleaseCapture();
    Invalidate(true);
    return 0;
}

LRESULT PhotoButton::OnPaint(HWND window)
{
    PaintChatButton(window, Utf8ToWide(QV_GetPhrase("capture photo")), m_isPressed, m_hasFocus);
    return 0;
}
