// GetSystemMetrics and the work area, derived from the screen's size, density and platform type.
#pragma once

#include <win/types.h>

namespace platform::user {

class SystemMetrics {
public:
    static int get(int index);
    // The screen less the shell's bar at the top.
    static RECT work_area();
    // Pixels for a size given at 96 DPI.
    static int scaled(int pixels_at_96);
};

}
