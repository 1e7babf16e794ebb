// The headless display of a run without a host window: when DEVICE_SCREENSHOT names a file, the
// screen is written there as a PNG whenever it changed and the UI thread is idle (at most twice a
// second), so a run without a display can still be looked at.
#pragma once

#include "display/DisplayBackend.h"

#include <chrono>
#include <string>

namespace platform::display {

class HeadlessBackend : public DisplayBackend {
public:
    explicit HeadlessBackend(std::string screenshot_path) : m_path(std::move(screenshot_path)) { }

    void present(const gdi::Surface& framebuffer, const RECT& damage) override;
    void pump() override;
    int poll_interval() const override { return m_pending ? 500 : -1; }

private:
    using Clock = std::chrono::steady_clock;
    std::string m_path;
    bool m_pending { false };
    Clock::time_point m_last_write {};
    const gdi::Surface* m_framebuffer { nullptr };
};

}
