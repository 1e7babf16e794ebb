#include "kernel/FaultInjection.h"

#include <platform_fault_test.h>

#include <cstring>
#include <mutex>

namespace platform::faults {

namespace {

struct Planned {
    int skip { 0 };
    int count { 0 };
    DWORD error { 0 };
};

// Any thread may make the calls: each planned failure is taken once.
std::mutex g_lock;
Planned g_planned[3];

Planned* PlannedFor(const char* function)
{
    if (!function)
        return nullptr;
    if (std::strcmp(function, "socket") == 0)
        return &g_planned[static_cast<int>(Call::Socket)];
    if (std::strcmp(function, "send") == 0)
        return &g_planned[static_cast<int>(Call::Send)];
    if (std::strcmp(function, "CreateThread") == 0)
        return &g_planned[static_cast<int>(Call::CreateThread)];
    return nullptr;
}

}

std::optional<DWORD> TakeFailure(Call call)
{
    std::lock_guard<std::mutex> hold(g_lock);
    Planned& planned = g_planned[static_cast<int>(call)];
    if (planned.count <= 0)
        return std::nullopt;
    if (planned.skip > 0) {
        --planned.skip;
        return std::nullopt;
    }
    --planned.count;
    return planned.error;
}

}

void PlatformTest_FailCalls(const char* function, int skip, int count, DWORD error)
{
    std::lock_guard<std::mutex> hold(platform::faults::g_lock);
    if (platform::faults::Planned* planned = platform::faults::PlannedFor(function))
        *planned = { skip > 0 ? skip : 0, count > 0 ? count : 0, error };
}
