#include "display/Screen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform::display {

namespace {

struct ScreenState {
    ScreenConfig config;
    std::vector<uint32_t> pixels;
    gdi::Surface surface;

    void allocate()
    {
        pixels.assign(static_cast<size_t>(config.width) * config.height, 0x00FFFFFF);
        surface = gdi::Surface { pixels.data(), config.width, config.height, config.width };
    }
};

ScreenConfig config_from_environment()
{
    ScreenConfig config;
    const char* text = std::getenv("DEVICE_SCREEN");
    if (!text)
        return config;
    int width = 0, height = 0, dpi = 0;
    char type[32] = {};
    int n = std::sscanf(text, "%dx%d@%d:%31s", &width, &height, &dpi, type);
    if (n >= 3 && width > 0 && height > 0 && width <= 4096 && height <= 4096 && dpi > 0) {
        config.width = width;
        config.height = height;
        config.dpi = dpi;
        if (n == 4)
            config.platform_type = std::u16string(type, type + std::char_traits<char>::length(type));
    }
    return config;
}

ScreenState& state()
{
    static ScreenState* s = [] {
        auto* created = new ScreenState;
        created->config = config_from_environment();
        created->allocate();
        return created;
    }();
    return *s;
}

}

const ScreenConfig& Screen()
{
    return state().config;
}

bool KeypadPhone()
{
    return Screen().platform_type == u"SmartPhone";
}

void ConfigureScreen(const ScreenConfig& config)
{
    ScreenState& s = state();
    s.config = config;
    s.allocate();
}

gdi::Surface& ScreenSurface()
{
    return state().surface;
}

int TaskBarHeight()
{
    return 26 * state().config.dpi / 96;
}

}
