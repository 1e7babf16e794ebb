// One WM_PAINT drawn into an off-screen bitmap of the client size and copied to the window with
// a single BitBlt when the object goes, so the window never shows a half-drawn frame.
#pragma once

#include <common/BitmapDC.h>
#include <common/GdiObject.h>

#include <windows.h>

// A window's own off-screen bitmap, kept between paints and made again only when the size
// changes, for windows that repaint many times a second (a list during a flick).
class OffscreenBitmap {
public:
    HBITMAP For(HDC compatibleWith, int width, int height);

private:
    GdiObject m_bitmap;
    int m_width { 0 };
    int m_height { 0 };
};

class BufferedPaint {
public:
    // Draws through `kept` when given, else through a bitmap made for this paint.
    explicit BufferedPaint(HWND window, OffscreenBitmap* kept = nullptr);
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
    OffscreenBitmap m_own;
    HBITMAP m_bitmap { nullptr };
    BitmapDC m_memory;
};
