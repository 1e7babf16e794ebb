// How the window manager gets device contexts on the screen: GetDC, GetWindowDC and BeginPaint
// hand out DCs made here, positioned on the window and clipped to its visible part.
#pragma once

#include "gdi/Region.h"
#include "gdi/Surface.h"

#include <win/types.h>

namespace platform::gdi {

// A DC drawing onto `surface`, with logical (0,0) at `origin` (surface coordinates), clipped to
// `visible` (surface coordinates). Freed with DestroySurfaceDC.
HDC CreateSurfaceDC(Surface& surface, POINT origin, const Region& visible);
void DestroySurfaceDC(HDC dc);

}
