#include "kernel/Clock.h"
#include "kernel/KernelObject.h"
#include "kernel/WakeCounter.h"

#include <unordered_map>

namespace platform {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next { 0x1000 };
};

Table& table()
{
    static auto* t = new Table; // outlives every static destructor that may close handles
    return *t;
}

struct WaitState {
    std::mutex lock;
    std::condition_variable changed;
};

WaitState& wait_state()
{
    static auto* s = [] {
        auto* made = new WaitState;
        // Time-outs count device time: a clock moved or held anywhere on the device makes them look again.
        Clock::Get().Watch([] {
            std::lock_guard<std::mutex> hold(WaitLock());
            NotifyWaiters();
        });
        return made;
    }();
    return *s;
}

}

std::mutex& WaitLock()
{
    return wait_state().lock;
}

void NotifyWaiters()
{
    wait_state().changed.notify_all();
}

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool all, DWORD milliseconds, bool* slept)
{
    auto& state = wait_state();
    DWORD thread = GetCurrentThreadId();
    auto& clock = Clock::Get();
    int64_t deadline = milliseconds == INFINITE ? 0 : clock.Now() + milliseconds * kClockMillisecond;
    std::unique_lock<std::mutex> hold(state.lock);
    for (;;) {
        if (all) {
            bool ready = true;
            for (auto& o : objects)
                ready = ready && o->IsSignalled(thread);
            if (ready) {
                bool abandoned = false;
                for (auto& o : objects) {
                    o->Acquire(thread);
                    abandoned = o->TakeAbandoned() || abandoned;
                }
                return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
            }
        } else {
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i]->IsSignalled(thread)) {
                    objects[i]->Acquire(thread);
                    DWORD base = objects[i]->TakeAbandoned() ? WAIT_ABANDONED : WAIT_OBJECT_0;
                    return base + static_cast<DWORD>(i);
                }
            }
        }
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        if (milliseconds != INFINITE && clock.Now() >= deadline) {
            milliseconds = 0; // one last look, then time out
            continue;
        }
        if (slept)
            *slept = true;
        if (milliseconds == INFINITE) {
            state.changed.wait(hold);
        } else if (auto host = clock.HostDeadline(deadline)) {
            state.changed.wait_until(hold, *host);
        } else {
            state.changed.wait(hold); // the clock is held: only a change of it or of an object ends this
        }
    }
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> last; // destroyed outside the table lock
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end())
        return false;
    last = std::move(it->second);
    t.objects.erase(it);
    return true;
}

}

using namespace platform;

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = LookupHandle(handle);
    if (!object || !RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto w = LookupHandleAs<Waitable>(handles[i]);
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(w));
    }
    bool slept = false;
    const DWORD result = WaitForObjects(objects, wait_all != FALSE, milliseconds, &slept);
    if (slept)
        CountWake(WakeKind::Object);
    return result;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
