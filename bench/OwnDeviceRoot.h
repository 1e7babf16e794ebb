// Runs the benchmarks on a device root of the run's own, so the settings they write touch
// nobody else's; 1 when a run failed. `prepare` and `cleanUp`, when given, run on that root
// before and after the benchmarks.
#pragma once

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

inline int RunBenchmarksOnOwnDeviceRoot(int argc, char** argv, const bool& failed, void (*prepare)() = nullptr,
    void (*cleanUp)() = nullptr)
{
    char root[] = "/tmp/yarvo-bench-XXXXXX";
    // The variable is for the processes a benchmark starts; this process may have found its root
    // already, while its statics were made, so it is moved there as well.
    if (mkdtemp(root)) {
        setenv("DEVICE_ROOT", root, 1);
        PlatformTest_SetDeviceRoot(root);
    }
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (cleanUp)
        cleanUp();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return failed ? 1 : 0;
}
