// The test thread's message loop: what the program's loop does, for as long as a test waits.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <thread>

namespace pump {

// Dispatches the thread's messages until the condition holds or the time is up; true when it held.
// The limit is host time. whenIdle, if given, runs after a round that found nothing to handle (a
// test holding the device clock moves it on there).
inline bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit,
    const std::function<void()>& whenIdle = {})
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        bool handled = false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            handled = true;
        }
        if (!handled && whenIdle)
            whenIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void For(std::chrono::milliseconds time)
{
    Until([] { return false; }, time);
}

}
