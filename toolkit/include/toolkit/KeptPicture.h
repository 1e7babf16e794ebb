// A picture that a row draws once into a bitmap of its own and copies whole to each later paint,
// until what it shows changes (its owner forgets it) or it is wanted at another size.
#pragma once

#include <common/BitmapDC.h>
#include <common/GdiObject.h>

#include <windows.h>

#include <cstdint>

class KeptPicture {
public:
    // Copies the picture, width x height, to (x, y) of `dc`. When it is not kept at this size it is
    // drawn first through `draw(HDC)` into a bitmap `margin` pixels larger on every side, the
    // picture's top-left corner at (margin, margin); `draw` covers every pixel of the picture and
    // returns whether the picture may stand in for drawing in place. One that may not is
    // remembered as such until forgotten: CopyTo then copies nothing and returns false.
    template <class Draw>
    bool CopyTo(HDC dc, int x, int y, int width, int height, Draw&& draw, int margin = 0)
    {
        const bool kept = m_kept && width == m_width && height == m_height && margin == m_margin;
        if (kept && !m_usable)
            return false;
        if (!kept && !Make(dc, width + 2 * margin, height + 2 * margin))
            return false;
        BitmapDC picture(dc, m_bitmap.Bitmap());
        if (!kept) {
            m_kept = true;
            m_width = width;
            m_height = height;
            m_margin = margin;
            m_usable = draw(picture.Handle());
            if (!m_usable)
                return false;
        }
        BitBlt(dc, x, y, width, height, picture.Handle(), margin, margin, SRCCOPY);
        return true;
    }
    // The next copy draws the picture anew.
    void Forget() { m_kept = false; }
    // Forgets the picture and lets its bitmap go.
    void Release();

    // While `draw` runs: whether every pixel of the margin is still `colour`, so nothing drawn
    // reached outside the picture.
    bool MarginIs(COLORREF colour) const;

private:
    // A 32-bit section, rows from the top, of that size (the one there when it has it).
    bool Make(HDC dc, int width, int height);

    GdiObject m_bitmap;
    const uint32_t* m_bits { nullptr };
    int m_bitmapWidth { 0 };
    int m_bitmapHeight { 0 };
    int m_width { 0 };
    int m_height { 0 };
    int m_margin { 0 };
    bool m_kept { false };
    bool m_usable { false };
};
