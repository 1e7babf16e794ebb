// The GDI entry points the window manager draws through, referenced weakly so the window
// manager links and runs (drawing nothing) in a library built without the GDI folder.
#pragma once

#include "gdi/SurfaceDC.h"

namespace platform::gdi {
HDC CreateSurfaceDC(Surface& surface, POINT origin, const Region& visible) __attribute__((weak));
void DestroySurfaceDC(HDC dc) __attribute__((weak));
}

extern "C" int FillRect(HDC dc, const RECT* rect, HBRUSH brush) __attribute__((weak));
