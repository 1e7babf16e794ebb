// A host display that shows the framebuffer and delivers the host's input.
#pragma once

#include "gdi/Surface.h"

#include <win/types.h>

namespace platform::display {

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // Shows the framebuffer; `damage` bounds what changed since the last call.
    virtual void present(const gdi::Surface& framebuffer, const RECT& damage) = 0;
    // Reads pending host events and feeds them to the input router. Called on the thread that
    // installed the backend.
    virtual void pump() = 0;
    // How often pump must run while the thread waits, in milliseconds.
    virtual int poll_interval() const { return 10; }
};

}
