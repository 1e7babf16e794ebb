// Runs the benchmarks on a device root of the run's own, so the settings they write touch
// nobody else's; 1 when a run failed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

inline int RunBenchmarksOnOwnDeviceRoot(int argc, char** argv, const bool& failed)
{
    char root[] = "/tmp/yarvo-bench-XXXXXX";
    if (mkdtemp(root))
        setenv("DEVICE_ROOT", root, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return failed ? 1 : 0;
}
