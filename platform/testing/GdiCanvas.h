// A small DIB section in a memory DC, read back as text: one character per pixel, so pixel
// tables read like pictures.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

class GdiCanvas {
public:
    GdiCanvas(int width, int height, int bits_per_pixel = 32, bool bottom_up = true)
        : m_width(width)
        , m_height(height)
        , m_bpp(bits_per_pixel)
    {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = bottom_up ? height : -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bits_per_pixel);
        info.colours[1] = RGBQUAD { 255, 255, 255, 0 };
        m_bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_previous = SelectObject(m_dc, m_bitmap);
        m_stride = ((width * bits_per_pixel + 31) / 32) * 4;
        m_bottom_up = bottom_up;
        clear(RGB(255, 255, 255));
    }
    ~GdiCanvas()
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    unsigned char* bits() const { return static_cast<unsigned char*>(m_bits); }
    int stride() const { return m_stride; }

    void clear(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all { 0, 0, m_width, m_height };
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }

    // The pixel at (x, y) from the top, read from the bits, as COLORREF.
    COLORREF at(int x, int y) const
    {
        int row = m_bottom_up ? m_height - 1 - y : y;
        const unsigned char* p = bits() + row * m_stride;
        switch (m_bpp) {
        case 32:
        case 24:
            p += x * (m_bpp / 8);
            return RGB(p[2], p[1], p[0]);
        default:
            return ((p[x / 8] >> (7 - x % 8)) & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
        }
    }

    // The smallest rect holding every pixel of another colour than `background` in `area`
    // (the whole canvas by default); empty when there is none.
    RECT ink_bounds(COLORREF background, RECT area = { 0, 0, 0, 0 }) const
    {
        if (area.right <= area.left || area.bottom <= area.top)
            area = RECT { 0, 0, m_width, m_height };
        RECT bounds { area.right, area.bottom, area.left, area.top };
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (at(x, y) == background)
                    continue;
                bounds.left = x < bounds.left ? x : bounds.left;
                bounds.top = y < bounds.top ? y : bounds.top;
                bounds.right = x + 1 > bounds.right ? x + 1 : bounds.right;
                bounds.bottom = y + 1 > bounds.bottom ? y + 1 : bounds.bottom;
            }
        }
        if (bounds.right <= bounds.left)
            return RECT { 0, 0, 0, 0 };
        return bounds;
    }

    // How many pixels are exactly `colour`.
    int count(COLORREF colour) const
    {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                n += at(x, y) == colour ? 1 : 0;
        return n;
    }

    // One line per row; colours named in `legend`, others shown as '?'.
    std::string art(const std::map<COLORREF, char>& legend) const
    {
        std::string out;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                auto it = legend.find(at(x, y));
                out += it == legend.end() ? '?' : it->second;
            }
            out += '\n';
        }
        return out;
    }

private:
    int m_width;
    int m_height;
    int m_bpp;
    int m_stride { 0 };
    bool m_bottom_up { true };
    void* m_bits { nullptr };
    HBITMAP m_bitmap { nullptr };
    HDC m_dc { nullptr };
    HGDIOBJ m_previous { nullptr };
};

// Joins picture rows written one per argument.
inline std::string Picture(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* r : rows) {
        out += r;
        out += '\n';
    }
    return out;
}
