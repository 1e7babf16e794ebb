// Text drawing in glyphs per second, and every raster operation, fill and blend the toolkit and
// the program draw with, over the whole screen, each beside a memcpy of the screen's bytes timed
// in the same benchmark: `of_memcpy` is the operation's speed as a share of memcpy's.
#include "CpuTime.h"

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
    // A picture with every channel varying, so no operation meets only one case.
    void paint_varied(bool alpha)
    {
        auto* pixels = static_cast<uint32_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(screen_width) * screen_height; ++i) {
            uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
            pixels[i] = alpha ? v : v & 0xFFFFFF;
        }
    }
};

// Runs `draw` once per iteration and reports its speed over the screen's bytes as a share of
// memcpy's: blocks of draws alternate with blocks of copies of the same number of bytes, each
// timed in CPU time, so both meet the same load on a shared machine.
template<typename Draw>
void TimeAgainstMemcpy(benchmark::State& state, int bpp, Draw&& draw)
{
    constexpr int block = 16;
    const size_t bytes = static_cast<size_t>(screen_width) * screen_height * static_cast<size_t>(bpp / 8);
    std::vector<char> from(bytes, 1), to(bytes);
    double drawing = 0, copying = 0;
    int in_block = 0;
    double block_start = CpuNanoseconds();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
        if (++in_block < block)
            continue;
        drawing += CpuNanoseconds() - block_start;
        state.PauseTiming();
        const double copy_start = CpuNanoseconds();
        for (int i = 0; i < block; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        }
        copying += CpuNanoseconds() - copy_start;
        state.ResumeTiming();
        in_block = 0;
        block_start = CpuNanoseconds();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    if (drawing > 0)
        state.counters["of_memcpy"] = copying / drawing;
}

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
    TimeAgainstMemcpy(state, bpp, [&] { BitBlt(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, SRCCOPY); });
}
BENCHMARK(BM_FullScreenBitBlt)->Arg(32)->Arg(24);

// Source and destination raster operations: masks, inverted copies, sprites.
void BM_FullScreenRaster(benchmark::State& state, DWORD rop)
{
    Section from(screen_width, screen_height, 32), to(screen_width, screen_height, 32);
    from.paint_varied(false);
    to.paint_varied(false);
    HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
    HGDIOBJ old = SelectObject(to.dc, brush);
    TimeAgainstMemcpy(state, 32, [&] { BitBlt(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, rop); });
    SelectObject(to.dc, old);
    DeleteObject(brush);
}
BENCHMARK_CAPTURE(BM_FullScreenRaster, SRCAND, SRCAND);
BENCHMARK_CAPTURE(BM_FullScreenRaster, SRCPAINT, SRCPAINT);
BENCHMARK_CAPTURE(BM_FullScreenRaster, SRCINVERT, SRCINVERT);
BENCHMARK_CAPTURE(BM_FullScreenRaster, SRCERASE, SRCERASE);
BENCHMARK_CAPTURE(BM_FullScreenRaster, NOTSRCCOPY, NOTSRCCOPY);
BENCHMARK_CAPTURE(BM_FullScreenRaster, MERGECOPY, MERGECOPY);

// Pattern and destination operations: brushes, selections, inverted areas.
void BM_FullScreenPattern(benchmark::State& state, DWORD rop)
{
    Section to(screen_width, screen_height, 32);
    to.paint_varied(false);
    HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
    HGDIOBJ old = SelectObject(to.dc, brush);
    TimeAgainstMemcpy(state, 32, [&] { PatBlt(to.dc, 0, 0, screen_width, screen_height, rop); });
    SelectObject(to.dc, old);
    DeleteObject(brush);
}
BENCHMARK_CAPTURE(BM_FullScreenPattern, PATCOPY, PATCOPY);
BENCHMARK_CAPTURE(BM_FullScreenPattern, PATINVERT, PATINVERT);
BENCHMARK_CAPTURE(BM_FullScreenPattern, DSTINVERT, DSTINVERT);

void BM_FullScreenFillRect(benchmark::State& state)
{
    Section to(screen_width, screen_height, 32);
    HBRUSH brush = CreateSolidBrush(RGB(0x66, 0x99, 0xE1));
    const RECT all { 0, 0, screen_width, screen_height };
    TimeAgainstMemcpy(state, 32, [&] { FillRect(to.dc, &all, brush); });
    DeleteObject(brush);
}
BENCHMARK(BM_FullScreenFillRect);

// A theme's header band (down) and the map's shading (across).
void BM_FullScreenGradientFill(benchmark::State& state)
{
    Section to(screen_width, screen_height, 32);
    TRIVERTEX vertices[2] = { { 0, 0, 0x1000, 0x8000, 0xFF00, 0 }, { screen_width, screen_height, 0xFF00, 0x4000, 0x0000, 0 } };
    GRADIENT_RECT mesh { 0, 1 };
    const ULONG mode = static_cast<ULONG>(state.range(0));
    TimeAgainstMemcpy(state, 32, [&] { GradientFill(to.dc, vertices, 2, &mesh, 1, mode); });
}
BENCHMARK(BM_FullScreenGradientFill)->Arg(GRADIENT_FILL_RECT_V)->Arg(GRADIENT_FILL_RECT_H);

// Smileys and map markers: a colour key.
void BM_FullScreenTransparentImage(benchmark::State& state)
{
    Section from(screen_width, screen_height, 32), to(screen_width, screen_height, 32);
    from.paint_varied(false);
    const COLORREF key = RGB(255, 0, 255);
    TimeAgainstMemcpy(state, 32, [&] {
        TransparentImage(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, screen_width, screen_height, key);
    });
}
BENCHMARK(BM_FullScreenTransparentImage);

// Constant alpha alone (0) and with the source's per-pixel alpha (1).
void BM_FullScreenAlphaBlend(benchmark::State& state)
{
    Section from(screen_width, screen_height, 32), to(screen_width, screen_height, 32);
    from.paint_varied(true);
    to.paint_varied(false);
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 200, static_cast<BYTE>(state.range(0) ? AC_SRC_ALPHA : 0) };
    TimeAgainstMemcpy(state, 32, [&] {
        AlphaBlend(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, screen_width, screen_height, blend);
    });
}
BENCHMARK(BM_FullScreenAlphaBlend)->Arg(0)->Arg(1);

// Pictures shown at another size: twice the size of their source.
void BM_FullScreenStretchBlt(benchmark::State& state)
{
    Section from(screen_width / 2, screen_height / 2, 32), to(screen_width, screen_height, 32);
    TimeAgainstMemcpy(state, 32, [&] {
        StretchBlt(to.dc, 0, 0, screen_width, screen_height, from.dc, 0, 0, screen_width / 2, screen_height / 2, SRCCOPY);
    });
}
BENCHMARK(BM_FullScreenStretchBlt);

// An icon the size of the screen: an AND mask and colour (0), or per-pixel alpha (1).
void BM_FullScreenDrawIcon(benchmark::State& state)
{
    Section colour(screen_width, screen_height, 32), to(screen_width, screen_height, 32);
    const bool alpha = state.range(0) != 0;
    colour.paint_varied(alpha);
    to.paint_varied(false);
    std::vector<BYTE> mask_bits(static_cast<size_t>((screen_width + 15) / 16 * 2) * screen_height, 0x5A);
    HBITMAP mask = CreateBitmap(screen_width, screen_height, 1, 1, mask_bits.data());
    ICONINFO info { TRUE, 0, 0, mask, colour.bitmap };
    HICON icon = CreateIconIndirect(&info);
    TimeAgainstMemcpy(state, 32, [&] { DrawIconEx(to.dc, 0, 0, icon, screen_width, screen_height, 0, nullptr, DI_NORMAL); });
    DestroyIcon(icon);
    DeleteObject(mask);
}
BENCHMARK(BM_FullScreenDrawIcon)->Arg(0)->Arg(1);

// The reference alone, in bytes per second.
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
