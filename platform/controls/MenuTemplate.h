// Builds menus from the bytes of a menu resource (RT_MENU): a four-byte header, then items of
// {WORD flags, WORD id (absent for popups), NUL-terminated UTF-16 text}; MF_POPUP items are
// followed by their own items; MF_END marks the last item of a level.
#pragma once

#include <win/types.h>

#include <cstddef>

namespace platform::controls {

class MenuTemplate {
public:
    // A new menu bar (CreateMenu) holding the template's items, or null when the bytes are
    // malformed. The caller owns the result (DestroyMenu).
    static HMENU Load(const BYTE* data, size_t size);
};

}
