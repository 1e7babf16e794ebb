// BeginPaint and EndPaint around one WM_PAINT.
#pragma once

#include <windows.h>

class PaintDC {
public:
    explicit PaintDC(HWND window) : m_window(window) { m_dc = BeginPaint(window, &m_paint); }
    ~PaintDC() { EndPaint(m_window, &m_paint); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    HDC Handle() const { return m_dc; }
    const RECT& UpdateRect() const { return m_paint.rcPaint; }

private:
    HDC m_dc { nullptr };
    PAINTSTRUCT m_paint {};
    HWND m_window { nullptr };
};
