// A real window at the phone's size through SDL2: the framebuffer is shown in it, the mouse acts
// as the stylus and the keyboard as the keypad (F1 and F2 the soft keys, Escape the Back key).
#pragma once

#include "display/DisplayBackend.h"

#include <memory>

struct SDL_Window;
union SDL_Event;

namespace platform::display {

class SdlBackend : public DisplayBackend {
public:
    // Null when no host display can be opened.
    static std::unique_ptr<SdlBackend> open();
    ~SdlBackend() override;

    void present(const gdi::Surface& framebuffer, const RECT& damage) override;
    void pump() override;

    SDL_Window* window() const { return m_window; }
    // The virtual key a host key stands for, 0 when it has none.
    static UINT virtual_key_for(int sdl_keycode);

private:
    explicit SdlBackend(SDL_Window* window) : m_window(window) { }
    void handle(const SDL_Event& event);

    SDL_Window* m_window { nullptr };
};

}
