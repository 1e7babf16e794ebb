#include "user/BroadcastChannel.h"

#include "user/WindowManager.h"

namespace platform::user {

BroadcastChannel& BroadcastChannel::instance()
{
    static auto* channel = new BroadcastChannel;
    return *channel;
}

void BroadcastChannel::post_to_all(UINT message, WPARAM wparam, LPARAM lparam)
{
    post_locally(message, wparam, lparam);
}

void BroadcastChannel::post_locally(UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& wm = WindowManager::instance();
    for (HWND top : wm.top_level_windows())
        wm.post(top, message, wparam, lparam);
}

}
