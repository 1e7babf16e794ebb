// The screen's device context for the length of one call.
#pragma once

#include <windows.h>

class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) { }
    ~ScreenDC() { ReleaseDC(m_window, m_dc); }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;

    HDC Handle() const { return m_dc; }

private:
    HWND m_window { nullptr };
    HDC m_dc { nullptr };
};
