// A message body that is one long word (a sender may send megabytes) laid out at a screen's
// width, beside the platform measuring the same characters once in one call: the ratio stays flat
// as the word grows, because the layout measures each character once.
#include "chat/RichText.h"

#include <common/ScreenDC.h>
#include <common/SelectedObject.h>
#include <toolkit/FontCache.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 240;

// CPU nanoseconds of measuring the text's characters once, with their partial extents.
double MeasureOnceNanoseconds(const std::u16string& text)
{
    ScreenDC screen;
    SelectedObject font(screen.Handle(), GetSmallFont()->Handle());
    std::vector<int> extents(text.size());
    int fit = 0;
    SIZE size {};
    const double start = CpuNanoseconds();
    GetTextExtentExPointW(screen.Handle(), text.data(), static_cast<int>(text.size()), INT_MAX, &fit, extents.data(),
                          &size);
    benchmark::DoNotOptimize(extents.data());
    return CpuNanoseconds() - start;
}

void BM_RichTextLongWordLayout(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    const std::string body(length, 'w');
    RichText text(body.data(), body.size(), nullptr);
    const double reference = MeasureOnceNanoseconds(text.Text());
    const double start = CpuNanoseconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Layout(kWidth));
    const double each = (CpuNanoseconds() - start) / static_cast<double>(state.iterations());
    state.counters["measure_once_ns"] = reference;
    state.counters["x_measure_once"] = each / reference;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * length));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RichTextLongWordLayout)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 1 << 21)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
