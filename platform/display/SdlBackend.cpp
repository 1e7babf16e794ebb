#include "display/SdlBackend.h"

#include "display/Screen.h"
#include "user/InputRouter.h"

#include <win/user.h>

#include <SDL.h>

namespace platform::display {

std::unique_ptr<SdlBackend> SdlBackend::open()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    const auto& screen = Screen();
    SDL_Window* window = SDL_CreateWindow("Yarvo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen.width,
                                          screen.height, SDL_WINDOW_SHOWN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<SdlBackend>(new SdlBackend(window));
}

SdlBackend::~SdlBackend()
{
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlBackend::present(const gdi::Surface& framebuffer, const RECT&)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target)
        return;
    // The framebuffer's pixels are 0x00RRGGBB words: SDL's RGB888 format.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(framebuffer.pixels, framebuffer.width, framebuffer.height, 32,
                                                             framebuffer.stride * 4, SDL_PIXELFORMAT_RGB888);
    if (!source)
        return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(m_window);
}

UINT SdlBackend::virtual_key_for(int key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>('0' + (key - SDLK_0));
    switch (key) {
    case SDLK_F1:
        return VK_TSOFT1;
    case SDLK_F2:
        return VK_TSOFT2;
    case SDLK_ESCAPE:
        return VK_TBACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_ASTERISK:
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_HASH:
        return VK_TPOUND;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_QUOTE:
        return VK_OEM_7;
    case SDLK_APPLICATION:
        return VK_APPS;
    default:
        return 0;
    }
}

void SdlBackend::handle(const SDL_Event& event)
{
    auto& input = user::InputRouter::instance();
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            input.stylus_down(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            input.stylus_up(event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK)
            input.stylus_move(event.motion.x, event.motion.y);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (UINT vk = virtual_key_for(event.key.keysym.sym))
            input.key(vk, event.type == SDL_KEYDOWN);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            const auto& surface = ScreenSurface();
            present(surface, RECT { 0, 0, surface.width, surface.height });
        }
        break;
    default:
        break;
    }
}

void SdlBackend::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

}
