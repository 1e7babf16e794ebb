// UTF-8 to UTF-16 conversion beside a plain byte copy of the same text.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string sample_text()
{
    std::string text;
    while (text.size() < 64 * 1024)
        text += "Hello gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80 message text. ";
    return text;
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    std::string text = sample_text();
    std::vector<WCHAR> out(text.size() + 1);
    for (auto _ : state) {
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_MemcpyReference(benchmark::State& state)
{
    std::string text = sample_text();
    std::vector<char> out(text.size());
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemcpyReference);

}

BENCHMARK_MAIN();
