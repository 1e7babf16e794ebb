// The SDL2 backend for real: a window tree shown in an SDL window, a tap and keys injected as
// SDL events, and the window's pixels read back. Runs under a virtual X display in ctest.
#include "UserMessageLog.h"
#include "display/Display.h"
#include "display/SdlBackend.h"

#include <platform_test.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>

using namespace user_tests;
using platform::display::Display;
using platform::display::SdlBackend;

extern "C" const char* __lsan_default_suppressions()
{
    // The X and SDL libraries keep allocations for the life of the process.
    return "leak:libX11\nleak:libSDL2\nleak:libxcb\nleak:libdbus\nleak:libGLX\nleak:libEGL\nleak:libubsan\n";
}

namespace {

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

Reaction paints(COLORREF colour)
{
    return [colour](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT client;
        GetClientRect(h, &client);
        fill(dc, client, colour);
        EndPaint(h, &ps);
        return 0;
    };
}

COLORREF window_pixel(SDL_Window* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_LockSurface(surface) != 0)
        return 0xFFFFFFFF;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return RGB(r, g, b);
}

void push_button(Uint32 type, int x, int y)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void push_key(Uint32 type, SDL_Keycode key)
{
    SDL_Event event {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

// Serves the display (present, host events) and the queue until `done` or a bound.
template<typename Done>
void serve_until(Done done)
{
    for (int i = 0; i < 200 && !done(); ++i) {
        Display::instance().serve(GetCurrentThreadId());
        PlatformTest_RunUntilIdle();
        SDL_Delay(5);
    }
    Display::instance().serve(GetCurrentThreadId());
}

TEST(DisplaySdl, ShowsTheWindowTreeAndTurnsHostInputIntoStylusAndKeys)
{
    std::unique_ptr<SdlBackend> backend;
    if (std::getenv("DISPLAY"))
        backend = SdlBackend::open();
    if (!backend) {
        if (std::getenv("YARVO_REQUIRE_DISPLAY"))
            FAIL() << "no display could be opened: " << SDL_GetError();
        GTEST_SKIP() << "no host display";
    }
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    SDL_Window* sdl_window = backend->window();
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl_window, &width, &height);
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 320);
    Display::instance().use_backend(std::move(backend));

    TestWindows windows;
    windows.react("form", paints(RGB(0, 0, 255)));
    windows.react("child", paints(RGB(255, 0, 0)));
    HWND form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 26, 240, 320 });
    windows.create("child", WS_CHILD | WS_VISIBLE, form, { 20, 20, 120, 60 });
    serve_until([] { return false; });
    EXPECT_EQ(window_pixel(sdl_window, 10, 10), RGB(255, 255, 255));
    EXPECT_EQ(window_pixel(sdl_window, 10, 40), RGB(0, 0, 255));
    EXPECT_EQ(window_pixel(sdl_window, 30, 26 + 30), RGB(255, 0, 0));

    windows.clear();
    windows.ignore({ WM_PAINT, WM_ERASEBKGND, WM_CHAR });
    push_button(SDL_MOUSEBUTTONDOWN, 30, 26 + 30);
    push_button(SDL_MOUSEBUTTONUP, 30, 26 + 30);
    push_key(SDL_KEYDOWN, SDLK_F1);
    push_key(SDL_KEYUP, SDLK_F1);
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    serve_until([&] { return windows.log().size() >= 6; });
    windows.expect({
                       { "child", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10) },
                       { "child", WM_LBUTTONUP, 0, MAKELPARAM(10, 10) },
                       { "form", WM_KEYDOWN, VK_TSOFT1, ANY },
                       { "form", WM_KEYUP, VK_TSOFT1, ANY },
                       { "form", WM_KEYDOWN, VK_TBACK, ANY },
                       { "form", WM_KEYUP, VK_TBACK, ANY },
                   },
                   "host input");

    // A change on the screen reaches the host window.
    windows.react("child", paints(RGB(0, 255, 0)));
    InvalidateRect(windows["child"], nullptr, FALSE);
    serve_until([&] { return window_pixel(sdl_window, 30, 26 + 30) == RGB(0, 255, 0); });
    EXPECT_EQ(window_pixel(sdl_window, 30, 26 + 30), RGB(0, 255, 0));
    DestroyWindow(form);
    Display::instance().use_backend(nullptr);
}

TEST(DisplaySdl, HostKeysMapToThePhonesKeys)
{
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_F1), static_cast<UINT>(VK_TSOFT1));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_F2), static_cast<UINT>(VK_TSOFT2));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_ESCAPE), static_cast<UINT>(VK_TBACK));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_a), static_cast<UINT>('A'));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_7), static_cast<UINT>('7'));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_RETURN), static_cast<UINT>(VK_RETURN));
    EXPECT_EQ(SdlBackend::virtual_key_for(SDLK_F12), 0u);
}

}
