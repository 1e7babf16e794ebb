// What shows the framebuffer: a headless display (tests; PNG on request) or a backend such as
// the SDL2 window. The window manager reports changed pixels here; a waiting UI thread calls
// `serve` so the backend presents them and turns host events into stylus and key input.
#pragma once

#include "display/DisplayBackend.h"

#include <win/types.h>

#include <memory>
#include <mutex>

namespace platform::display {

class Display {
public:
    static Display& instance();

    // Replaces the backend (null: headless). The calling thread becomes the one that serves it.
    void use_backend(std::unique_ptr<DisplayBackend> backend);
    // Chooses the backend named by DEVICE_DISPLAY ("sdl" or "headless"; headless by default). A
    // headless run with DEVICE_SCREENSHOT set keeps that PNG file up to date with the screen.
    void use_configured_backend();
    bool has_backend() const;

    void damage(const RECT& screen_rect);
    // Presents pending damage and serves host events when `thread_id` owns the backend; returns
    // how long the caller may block before serving again (-1: no limit).
    int serve(DWORD thread_id);

    // The framebuffer as a PNG file.
    bool save_png(const char* path) const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<DisplayBackend> m_backend;
    DWORD m_backend_thread { 0 };
    RECT m_damage {};
    bool m_damaged { false };
    bool m_configured { false };
};

}
