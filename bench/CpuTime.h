// The thread's CPU time: the machines are shared, so wall time says more about the neighbours
// than about the code.
#pragma once

#include <ctime>

inline double CpuNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}
