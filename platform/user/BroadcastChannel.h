// Messages posted to HWND_BROADCAST: they reach the top-level windows of this process at once.
#pragma once

#include <win/types.h>

namespace platform::user {

class BroadcastChannel {
public:
    static BroadcastChannel& instance();
    // Posts to every top-level window (hidden and disabled ones too).
    void post_to_all(UINT message, WPARAM wparam, LPARAM lparam);
    void post_locally(UINT message, WPARAM wparam, LPARAM lparam);
};

}
