// The phone's screen: its size, pixel density, platform type and the one framebuffer that
// windows paint into.
#pragma once

#include "gdi/Surface.h"

#include <string>

namespace platform::display {

struct ScreenConfig {
    int width { 240 };
    int height { 320 };
    int dpi { 96 };
    std::u16string platform_type { u"PocketPC" }; // or u"SmartPhone" (keypad, no stylus)
};

// The configuration comes from the DEVICE_SCREEN environment variable
// ("<width>x<height>@<dpi>[:<type>]", e.g. "480x640@192:PocketPC"), else the default above.
const ScreenConfig& Screen();
// A keypad phone ("SmartPhone"): no stylus, no input panel, a Back key.
bool KeypadPhone();
// Replaces the configuration and reallocates the framebuffer (tests and the simulator).
void ConfigureScreen(const ScreenConfig& config);
gdi::Surface& ScreenSurface();
// The shell's bar at the top of the screen, outside the work area.
int TaskBarHeight();

}
