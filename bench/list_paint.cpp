// A list of 1,000 two-line rows at 480x640: a full repaint and one flick frame (a scroll step
// and its repaint), each beside a memset of the same framebuffer timed in the same run. Goal:
// within 20 memsets.
#include <toolkit/ControlWindowClass.h>
#include <toolkit/FontCache.h>
#include <toolkit/ListControl.h>
#include <toolkit/TextItem.h>
#include <toolkit/ThemeManager.h>
#include <toolkit/Window.h>

#include <api/Api.h>

#include <platform_test.h>

#include <benchmark/benchmark.h>

#include "PaintYardstick.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kRows = 1000;

class Screen {
public:
    Screen()
    {
        PlatformTest_ConfigureScreen(kWidth, kHeight, 192, u"PocketPC");
        host = std::make_unique<Window>(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                                        kHeight, nullptr, nullptr);
        list = std::make_unique<ListControl>(host->hwnd());
        MoveWindow(list->hwnd(), 0, 0, kWidth, kHeight, TRUE);
        for (int i = 0; i < kRows; ++i) {
            const std::u16string first = u"Contact number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, new TextItem(nullptr, first.c_str(), u"online, on the phone"));
            list->GetRows().push_back(row);
        }
        list->Refresh();
        SetFocus(list->hwnd());
        list->SetSelection(3);
        PlatformTest_RunUntilIdle();
    }
    ~Screen()
    {
        list.reset();
        host.reset();
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    }

    std::unique_ptr<Window> host;
    std::unique_ptr<ListControl> list;
};

void BM_ListFullRepaint(benchmark::State& state)
{
    Screen screen;
    TimeFullRepaints(state, screen.list->hwnd(), kWidth, kHeight);
}
BENCHMARK(BM_ListFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_ListFlickFrame(benchmark::State& state)
{
    Screen screen;
    const double memset = MemsetNanoseconds(kWidth, kHeight);
    HWND list = screen.list->hwnd();
    int position = 0;
    int step = 9;
    const double start = CpuNanoseconds();
    for (auto _ : state) {
        // What a flick step does: a new position, the view told, the list repainted.
        position += step;
        if (position > 20000 || position < 0)
            step = -step;
        SetScrollPos(list, SB_VERT, position, TRUE);
        SendMessageW(list, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, position), 0);
        UpdateWindow(list);
    }
    ReportAgainstMemset(state, CpuNanoseconds() - start, memset);
}
BENCHMARK(BM_ListFlickFrame)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return RunPaintBenchmarks(argc, argv);
}
