// Builds an icon at run time: a base icon resource, optionally presence or state icons painted on
// top, turned into one icon handle.
#pragma once

#include "common/DibSurface.h"
#include "common/MaskSurface.h"

#include <windows.h>

class IconComposer {
public:
    IconComposer(int width, int height);

    // Paints the 4- or 8-bit image of the icon group `id` whose size equals the composer's (or, when
    // `size` is given, whose width equals it; a smaller image sits in the bottom-right corner).
    // Without `overlay` the image and its mask replace the surfaces; with it only the image's
    // opaque pixels are painted and made opaque. `grey` paints the image in grey levels.
    // False, with the surfaces untouched, when no such image exists.
    bool DrawResourceIcon(HMODULE module, LPCWSTR id, bool overlay, int size = 0, bool grey = false);

    // A new icon of the surfaces, owned by the caller; the surfaces stay usable.
    HICON CreateIcon() const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    DibSurface& Colour() { return m_colour; }
    MaskSurface& Mask() { return m_mask; }

private:
    int m_width { 0 };
    int m_height { 0 };
    DibSurface m_colour;
    MaskSurface m_mask;
};
