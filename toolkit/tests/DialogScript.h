// User actions for a dialog that runs its own message loop: each step runs from a message that
// the dialog's loop dispatches, and the next is posted when it returns, so the dialog sees the
// actions between its own messages. Input queued before a step (a key that opens the dialog) is
// handled before it: a posted message is taken ahead of input, so the step, finding input
// waiting, posts itself again and hands that input on itself. A watchdog closes the dialog if
// the loop never returns.
#pragma once

#include "QueuedInput.h"

#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class DialogScript : public Window {
public:
    using Step = std::function<void()>;

    DialogScript()
        : Window(GetControlWindowClass().Name(), u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)
    {
    }
    ~DialogScript() override { StopWatchdog(); }

    // Queues the steps and sets off the first; the watchdog starts with them.
    void Start(std::deque<Step> steps)
    {
        m_steps = std::move(steps);
        m_watchdogFired = false;
        StopWatchdog();
        m_stopping = false;
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Generous: the dialog ends within a few messages of the last step.
            if (!m_wake.wait_for(lock, std::chrono::seconds(60), [this] { return m_stopping; }))
                PostMessageW(hwnd(), kWatchdog, 0, 0);
        });
        PostMessageW(hwnd(), kNextStep, 0, 0);
    }
    void StopWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }
    bool WatchdogFired() const { return m_watchdogFired; }
    // Called by a step whose moment has not come (a message box not up yet): it runs again after
    // the messages and input queued before it.
    void Again() { m_again = true; }
    bool Finished() const { return m_steps.empty(); }

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNextStep) {
            if (m_steps.empty())
                return 0;
            if (InputWaiting()) {
                PostMessageW(window, kNextStep, 0, 0);
                PlatformTest_DispatchQueuedInput();
                return 0;
            }
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            m_again = false;
            step();
            if (m_again)
                m_steps.push_front(std::move(step));
            if (!m_steps.empty())
                PostMessageW(window, kNextStep, 0, 0);
            return 0;
        }
        if (message == kWatchdog) {
            m_watchdogFired = true;
            m_steps.clear();
            if (HWND dialog = GetForegroundWindow())
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            return 0;
        }
        return Window::WindowProc(window, message, wParam, lParam);
    }

private:
    static constexpr UINT kNextStep = WM_APP + 40;
    static constexpr UINT kWatchdog = WM_APP + 41;

    std::deque<Step> m_steps;
    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping { false };
    bool m_watchdogFired { false };
    bool m_again { false };
};
