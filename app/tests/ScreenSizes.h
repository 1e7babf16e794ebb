// The two screens the program's pictures are taken at, each made fresh for its fonts and bar.
#pragma once

#include <toolkit/FontCache.h>

#include <DeviceTest.h>

#include <string>

struct ScreenSize {
    int width, height, dpi;
    const char* platform { "PocketPC" }; // or "SmartPhone": keys only

    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline constexpr ScreenSize kScreenSizes[] = { { 240, 320, 96 }, { 480, 640, 192 } };
inline constexpr ScreenSize kKeypadScreens[] = { { 240, 320, 96, "SmartPhone" }, { 480, 640, 192, "SmartPhone" } };

// The screen for as long as it lives; fonts and the shell's bar are made for the screen they
// first meet, so both are made again, and after another screen than the default once more (its
// windows are gone by then), so later tests do not meet the large screen's fonts.
class FreshScreen {
public:
    explicit FreshScreen(const ScreenSize& size)
        : m_scope(size.width, size.height, size.dpi, u"PocketPC")
        , m_default(size.width == kScreenSizes[0].width && size.height == kScreenSizes[0].height)
    {
        Forget();
    }
    ~FreshScreen()
    {
        if (!m_default)
            Forget();
    }

private:
    static void Forget()
    {
        ResetFonts();
        if (HWND bar = FindWindowW(u"HHTaskBar", nullptr))
            DestroyWindow(bar);
    }

    testdevice::ScreenScope m_scope;
    bool m_default;
};
