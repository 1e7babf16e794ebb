// Text drawing in glyphs per second, and full-screen blits beside a memcpy of the same bytes.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int screen_width = 240;
constexpr int screen_height = 320;

struct Section {
    HBITMAP bitmap { nullptr };
    HDC dc { nullptr };
    HGDIOBJ old { nullptr };
    void* bits { nullptr };

    Section(int width, int height, int bpp)
    {
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0 };
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Section()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void BM_DrawTextGlyphs(benchmark::State& state)
{
    Section target(screen_width, screen_height, static_cast<int>(state.range(0)));
    LOGFONTW lf {};
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(target.dc, font);
    SetBkMode(target.dc, TRANSPARENT);
    const char16_t line[] = u"The quick brown fox jumps over the lazy dog";
    const int glyphs = static_cast<int>(sizeof(line) / sizeof(line[0])) - 1;
    int y = 0;
    for (auto _ : state) {
        RECT r { 0, y, screen_width, y + 16 };
        DrawTextW(target.dc, line, glyphs, &r, DT_SINGLELINE | DT_NOPREFIX);
        y = (y + 16) % (screen_height - 16);
    }
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * glyphs, benchmark::Counter::kIsRate);
    SelectObject(target.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_DrawTextGlyphs)->Arg(32)->Arg(24);

void BM_FullScreenBitBlt(benchmark::State& state)
{
    int bpp = static_cast<int>(state.range(0));
    Section from(screen_width, screen_height, bpp), to(screen_width, screen_height, bpp);
    for (auto _ : state) {
        BitBlt(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * screen_width * screen_height * (bpp / 8));
}
BENCHMARK(BM_FullScreenBitBlt)->Arg(32)->Arg(24);

void BM_FullScreenSourceAnd(benchmark::State& state)
{
    Section from(screen_width, screen_height, 32), to(screen_width, screen_height, 32);
    for (auto _ : state) {
        BitBlt(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, SRCAND);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * screen_width * screen_height * 4);
}
BENCHMARK(BM_FullScreenSourceAnd);

// The reference: the same bytes copied with memcpy.
void BM_MemcpyReference(benchmark::State& state)
{
    size_t bytes = static_cast<size_t>(screen_width) * screen_height * static_cast<size_t>(state.range(0)) / 8;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyReference)->Arg(32)->Arg(24);

}

BENCHMARK_MAIN();
