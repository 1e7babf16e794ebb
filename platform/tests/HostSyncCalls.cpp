#include "HostSyncCalls.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace host_sync {

namespace {

std::mutex g_lock;
bool g_active { false };
Failing g_failing { Failing::Nothing };
std::vector<Range> g_flushed;

}

Scope::Scope(Failing failing)
{
    std::lock_guard hold(g_lock);
    g_active = true;
    g_failing = failing;
    g_flushed.clear();
}

Scope::~Scope()
{
    std::lock_guard hold(g_lock);
    g_active = false;
    g_failing = Failing::Nothing;
}

std::vector<Range> Scope::flushed() const
{
    std::lock_guard hold(g_lock);
    return g_flushed;
}

}

// These take the place of the C library's for the whole test program (and the platform library
// it loads); outside a Scope they only pass the call on.
extern "C" int fsync(int fd)
{
    using namespace host_sync;
    static auto* real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard hold(g_lock);
        struct stat st;
        if (g_failing != Failing::Nothing && fstat(fd, &st) == 0
            && S_ISDIR(st.st_mode) == (g_failing == Failing::Folders)) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

extern "C" int msync(void* address, size_t length, int flags)
{
    using namespace host_sync;
    static auto* real = reinterpret_cast<int (*)(void*, size_t, int)>(dlsym(RTLD_NEXT, "msync"));
    {
        std::lock_guard hold(g_lock);
        if (g_active)
            g_flushed.push_back(Range { reinterpret_cast<uintptr_t>(address), length });
    }
    return real(address, length, flags);
}
