// A memory device context compatible with another one, with a bitmap selected for the length of
// one drawing call; the previous object goes back in before the DC is deleted.
#pragma once

#include <windows.h>

class BitmapDC {
public:
    BitmapDC(HDC compatibleWith, HBITMAP bitmap)
        : m_dc(CreateCompatibleDC(compatibleWith))
    {
        if (m_dc)
            m_previous = SelectObject(m_dc, bitmap);
    }
    ~BitmapDC()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;

    HDC Handle() const { return m_dc; }

private:
    HDC m_dc { nullptr };
    HGDIOBJ m_previous { nullptr };
};
