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

// English chat as it is mostly typed: ASCII with an accented letter, a euro sign or a typographic
// quote or ellipsis about every 56 bytes.
std::string mostly_ascii_text()
{
    std::string text;
    while (text.size() < 64 * 1024)
        text += "Hey, are we still on for lunch at the caf\xc3\xa9 tomorrow around noon? "
                "Yes! I booked a table by the window, it was only 5\xe2\x82\xac to reserve. "
                "Great, I will bring the notes from Monday's meeting with Ren\xc3\xa9" "e. "
                "Can you also send me the photos from the trip to Z\xc3\xbcrich please? "
                "Sure, uploading them now\xe2\x80\xa6 the one of the lake is my favourite. "
                "Thanks, see you there. Don\xe2\x80\x99t forget the cr\xc3\xa8me cake for Sam :) ";
    return text;
}

void convert(benchmark::State& state, const std::string& text)
{
    std::vector<WCHAR> out(text.size() + 1);
    for (auto _ : state) {
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    convert(state, sample_text());
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_Utf8ToUtf16MostlyAscii(benchmark::State& state)
{
    convert(state, mostly_ascii_text());
}
BENCHMARK(BM_Utf8ToUtf16MostlyAscii);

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
