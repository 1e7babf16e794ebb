// Objects behind the process's HANDLE values, and the one lock every wait runs under.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Something a thread can wait for. Its state is read and changed only under WaitLock(); a
// change that may satisfy a waiter is followed by NotifyWaiters().
class Waitable : public KernelObject {
public:
    virtual bool IsSignalled(DWORD thread) const = 0;
    // Takes the signal for the waiting thread (an auto-reset event resets, a mutex is owned).
    virtual void Acquire(DWORD) { }
    // True once, when a mutex was taken over from a thread that ended while owning it.
    virtual bool TakeAbandoned() { return false; }
};

std::mutex& WaitLock();
// Wakes every waiting thread to re-check; call with WaitLock() held.
void NotifyWaiters();

// Waits for one (or all) of the objects, as WaitForMultipleObjects does: WAIT_OBJECT_0 + index,
// WAIT_ABANDONED + index or WAIT_TIMEOUT. Other layers (the message queue) wait through it too.
// `slept` tells whether the thread went to sleep before the answer.
DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds,
    bool* slept = nullptr);

// The process's handle table: values are never 0, never INVALID_HANDLE_VALUE and never reused.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

template<class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}
