// The yardstick of the paint benchmarks: the thread's CPU time, and one memset of a framebuffer
// of the screen's size timed in the same run, which every paint figure is divided by.
#pragma once

#include "CpuTime.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>

#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

// CPU nanoseconds of one memset of a width x height 32-bit framebuffer.
inline double MemsetNanoseconds(int width, int height)
{
    std::vector<uint32_t> framebuffer(static_cast<size_t>(width) * height);
    constexpr int rounds = 200;
    const double start = CpuNanoseconds();
    for (int i = 0; i < rounds; ++i) {
        std::memset(framebuffer.data(), i, framebuffer.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(framebuffer.data());
        benchmark::ClobberMemory();
    }
    return (CpuNanoseconds() - start) / rounds;
}

// The time of one iteration as a multiple of the memset.
inline void ReportAgainstMemset(benchmark::State& state, double spent, double memset)
{
    const double each = spent / static_cast<double>(state.iterations());
    state.counters["memset_ns"] = memset;
    state.counters["x_memset"] = each / memset;
}

// Whole repaints of a window, each one invalidated and painted at once.
inline void TimeFullRepaints(benchmark::State& state, HWND window, int width, int height)
{
    const double memset = MemsetNanoseconds(width, height);
    const double start = CpuNanoseconds();
    for (auto _ : state) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
    ReportAgainstMemset(state, CpuNanoseconds() - start, memset);
}

// Runs the paint benchmarks; what the toolkit and the library made on first use goes back before
// the leak check.
inline int RunPaintBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ResetFonts();
    ReleaseThemeManager();
    QV_API_Cleanup();
    return 0;
}
