#include "kernel/Clock.h"
#include "kernel/FaultInjection.h"
#include "kernel/KernelObject.h"
#include "kernel/WakeCounter.h"

#include <unistd.h>

#include <atomic>
#include <thread>

namespace platform {

namespace {

std::atomic<DWORD> g_next_thread_id { 1 };
thread_local DWORD t_thread_id = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

struct ThreadExit {
    DWORD code;
};

class Thread : public Waitable {
public:
    explicit Thread(bool suspended) : m_suspended(suspended) { }
    bool IsSignalled(DWORD) const override { return m_ended; }
    // Under WaitLock().
    void End(DWORD code)
    {
        m_exit_code = code;
        m_ended = true;
    }
    bool ended() const { return m_ended; }
    DWORD exit_code() const { return m_ended ? m_exit_code : STILL_ACTIVE; }
    bool suspended() const { return m_suspended; }
    DWORD Resume()
    {
        DWORD previous = m_suspended ? 1 : 0;
        m_suspended = false;
        return previous;
    }
    DWORD id { 0 };

private:
    bool m_suspended { false };
    bool m_ended { false };
    DWORD m_exit_code { 0 };
};

// Waits (under the wait lock) until the thread is resumed.
class ResumeWait : public Waitable {
public:
    explicit ResumeWait(std::shared_ptr<Thread> thread) : m_thread(std::move(thread)) { }
    bool IsSignalled(DWORD) const override { return !m_thread->suspended(); }

private:
    std::shared_ptr<Thread> m_thread;
};

}

}

using namespace platform;

DWORD GetCurrentThreadId(void)
{
    if (t_thread_id == 0)
        t_thread_id = g_next_thread_id++;
    return t_thread_id;
}

DWORD GetCurrentProcessId(void)
{
    return static_cast<DWORD>(getpid());
}

HANDLE GetCurrentThread(void)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

HANDLE GetCurrentProcess(void)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (auto error = platform::faults::TakeFailure(platform::faults::Call::CreateThread)) {
        SetLastError(*error);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>((flags & CREATE_SUSPENDED) != 0);
    thread->id = g_next_thread_id++;
    HANDLE handle = AddHandle(thread);
    try {
        std::thread([thread, start, parameter] {
            t_thread_id = thread->id;
            if (thread->suspended())
                WaitForObjects({ std::make_shared<ResumeWait>(thread) }, false, INFINITE);
            DWORD code = 0;
            try {
                code = start(parameter);
            } catch (const ThreadExit& exit) {
                code = exit.code;
            }
            std::lock_guard<std::mutex> hold(WaitLock());
            thread->End(code);
            NotifyWaiters();
        }).detach();
    } catch (const std::system_error&) {
        RemoveHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (thread_id)
        *thread_id = thread->id;
    return handle;
}

DWORD ResumeThread(HANDLE handle)
{
    auto thread = LookupHandleAs<Thread>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    std::lock_guard<std::mutex> hold(WaitLock());
    DWORD previous = thread->Resume();
    NotifyWaiters();
    return previous;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exit_code)
{
    auto thread = LookupHandleAs<Thread>(handle);
    if (!thread || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(WaitLock());
    *exit_code = thread->exit_code();
    return TRUE;
}

void ExitThread(DWORD exit_code)
{
    throw ThreadExit { exit_code };
}

BOOL SetThreadPriority(HANDLE, int priority)
{
    t_priority = priority; // the host scheduler decides; the value is kept for GetThreadPriority
    return TRUE;
}

int GetThreadPriority(HANDLE)
{
    return t_priority;
}

BOOL CeSetThreadPriority(HANDLE thread, int priority)
{
    return SetThreadPriority(thread, priority);
}

int CeGetThreadPriority(HANDLE thread)
{
    return GetThreadPriority(thread);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else {
        WaitForObjects({}, false, milliseconds); // device time, held with the clock
        CountWake(WakeKind::Object);
    }
}

DWORD GetTickCount(void)
{
    return Clock::Get().TickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = Clock::Get().Now();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}
