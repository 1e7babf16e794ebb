#include "common/DibSurface.h"

#include "common/ScreenDC.h"

DibSurface::DibSurface(int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ScreenDC screen;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen.Handle(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return;
    m_bitmap.Reset(bitmap);
    m_bits = static_cast<uint8_t*>(bits);
    m_width = width;
    m_height = height;
}

void DibSurface::Release()
{
    m_bitmap.Release();
    m_bits = nullptr;
}
