#include "gdi/SurfaceDC.h"

#include "gdi/DeviceContext.h"

namespace platform::gdi {

HDC CreateSurfaceDC(Surface& surface, POINT origin, const Region& visible)
{
    return static_cast<HDC>(DeviceContexts().add(DeviceContext::on_surface(surface, origin, visible)));
}

void DestroySurfaceDC(HDC dc)
{
    DeviceContexts().remove(dc);
}

}
