// One WM_PAINT drawn into an off-screen bitmap of the client size and copied to the window with
// a single BitBlt when the object goes, so the window never shows a half-drawn frame.
#pragma once

#include <common/BitmapDC.h>
#include <common/GdiObject.h>

#include <windows.h>

class BufferedPaint {
public:
    explicit BufferedPaint(HWND window);
    ~BufferedPaint();
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;

    // The off-screen target.
    HDC Handle() const { return m_memory.Handle(); }
    // The window's paint DC, clipped to what needs repainting.
    HDC PaintHandle() const { return m_paint.hdc; }
    const PAINTSTRUCT& Paint() const { return m_paint; }
    const RECT& Client() const { return m_client; }

private:
    HWND m_window { nullptr };
    PAINTSTRUCT m_paint {};
    RECT m_client {};
    GdiObject m_bitmap;
    BitmapDC m_memory;
};
