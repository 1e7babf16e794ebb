// Writes a 32-bit surface as an RGB PNG file.
#pragma once

#include "gdi/Surface.h"

namespace platform::display {

class PngWriter {
public:
    static bool write(const char* path, const gdi::Surface& surface);
};

}
