// An icon or cursor: colour pixels with an AND mask, or 32-bit colour with per-pixel alpha.
// Icons own copies of their pixels: the bitmaps they were made from stay the caller's.
#pragma once

#include "gdi/DeviceContext.h"
#include "gdi/GdiObject.h"

#include <win/gdi.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gdi {

class Icon : public GdiObject {
public:
    Icon();

    // From a colour bitmap and a mask (or a double-height mask alone); null when unusable.
    static std::shared_ptr<Icon> from_bitmaps(HBITMAP colour, HBITMAP mask);
    // From an icon image resource: a DIB whose height counts the mask too, or PNG bytes.
    static std::shared_ptr<Icon> from_image(const uint8_t* data, size_t size);
    // From top-down 0xAARRGGBB pixels, straight (not premultiplied) alpha.
    static std::shared_ptr<Icon> from_pixels(int width, int height, std::vector<uint32_t> argb);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool has_alpha() const { return m_alpha; }
    bool is_icon() const { return m_is_icon; }
    POINT hotspot() const { return m_hotspot; }
    void set_cursor(POINT hotspot);

    // Nearest pixel for the mask; colours and alpha averaged over the covered area.
    std::shared_ptr<Icon> scaled(int width, int height) const;
    void draw(DeviceContext& dc, int x, int y, int width, int height, UINT flags) const;
    // New bitmaps (owned by the caller) for GetIconInfo.
    void to_bitmaps(HBITMAP& colour, HBITMAP& mask) const;

    uint32_t colour_at(int x, int y) const { return m_colour[static_cast<size_t>(y * m_width + x)]; }
    bool transparent_at(int x, int y) const { return m_mask[static_cast<size_t>(y * m_width + x)] != 0; }

private:
    int m_width { 0 };
    int m_height { 0 };
    bool m_alpha { false };
    bool m_is_icon { true };
    POINT m_hotspot { 0, 0 };
    std::vector<uint32_t> m_colour; // top-down 0xAARRGGBB
    std::vector<uint8_t> m_mask;    // 1 = the AND mask keeps the destination
};

std::shared_ptr<Icon> FindIcon(HICON icon);
// The platform's own icons (IDI_*); never destroyed.
HICON SystemIcon(uintptr_t id);
// A cursor from a module's cursor group.
HCURSOR LoadModuleCursor(HINSTANCE module, LPCWSTR name);
// Every SetCursor call in order: the only effect cursors have here.
std::vector<HCURSOR> CursorChanges();

}
