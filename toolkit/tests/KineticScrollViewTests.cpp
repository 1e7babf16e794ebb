#include "ControlFixture.h"

#include <toolkit/KineticScrollView.h>

#include <api/Settings.h>

#include <cmath>
#include <vector>

namespace {

// A view over 1,000 pixels of content, 300 of them visible, that remembers each position it was
// told to show.
class ScrolledView : public KineticScrollView {
public:
    explicit ScrolledView(HWND parent) : KineticScrollView(parent)
    {
        MoveWindow(hwnd(), 0, 0, 240, 300, TRUE);
        SCROLLINFO info {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMax = 999;
        info.nPage = 300;
        info.nPos = 300;
        SetScrollInfo(hwnd(), SB_VERT, &info, FALSE);
    }
    std::vector<int> shown;

protected:
    LRESULT OnVScroll(HWND window, HWND bar, int code, int position) override
    {
        LRESULT result = KineticScrollView::OnVScroll(window, bar, code, position);
        shown.push_back(GetScrollPos());
        return result;
    }
};

class KineticTest : public ControlTest {
protected:
    KineticTest() { QV_SetSettingLong(kSettingKineticScrolling, 1); }

    // Drags from y 150 through the given steps, `gap` ms apart, then lifts after `pause` ms.
    void Drag(const std::vector<int>& steps, DWORD gap, DWORD pause)
    {
        int y = 150;
        Down(view.hwnd(), 100, y);
        for (int step : steps) {
            Later(gap);
            y += step;
            Move(view.hwnd(), 100, y);
        }
        Later(pause);
        Up(view.hwnd(), 100, y);
    }

    // One period of the device clock: the flick timer, if it runs, takes one step.
    static void Frame(DWORD ms = 50)
    {
        Later(ms);
        PlatformTest_RunUntilIdle();
    }

    // Runs periods until the flick ends (at most `cap`); returns how many it took.
    int FramesUntilStill(int cap)
    {
        int frames = 0;
        while (view.IsFlicking() && frames < cap) {
            Frame();
            ++frames;
        }
        return frames;
    }

    ScrolledView view { host.hwnd() };
};

TEST_F(KineticTest, DragFollowsTheStylusPixelForPixel)
{
    Down(view.hwnd(), 100, 150);
    Later(10);
    Move(view.hwnd(), 100, 130);
    EXPECT_EQ(view.GetScrollPos(), 320);
    Later(10);
    Move(view.hwnd(), 100, 175);
    EXPECT_EQ(view.GetScrollPos(), 275);
    Later(200);
    Up(view.hwnd(), 100, 175);
    EXPECT_FALSE(view.IsDragging());
    EXPECT_FALSE(view.IsFlicking());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(KineticTest, FastDragFlicksAndATapStopsIt)
{
    Drag({ 10, 10, 10 }, 5, 0);
    ASSERT_TRUE(view.IsFlicking());
    EXPECT_GT(view.Velocity(), 2.5f);
    Frame();
    const int stopped = view.GetScrollPos();
    Down(view.hwnd(), 100, 100);
    EXPECT_FALSE(view.IsFlicking());
    EXPECT_EQ(view.Velocity(), 0.0f);
    Up(view.hwnd(), 100, 100);
    EXPECT_FALSE(view.IsFlicking());
    Frame();
    EXPECT_EQ(view.GetScrollPos(), stopped);
}

// Only the moves of the last 100 ms count, and only when the newest is under 50 ms old: half the
// distance they cover, per 50-ms period, must exceed 2.5 pixels.
TEST_F(KineticTest, WhichDragsFlick)
{
    struct Case {
        const char* what;
        bool setting;
        std::vector<int> steps;
        DWORD gap, pause;
        bool flicks;
    };
    const Case cases[] = {
        { "6 px within 100 ms", true, { 3, 3 }, 10, 0, true },
        { "4 px within 100 ms", true, { 2, 2 }, 10, 0, false },
        { "upwards, 6 px", true, { -3, -3 }, 10, 0, true },
        { "a pause of 49 ms", true, { 10, 10, 10 }, 5, 49, true },
        { "a pause of 51 ms", true, { 10, 10, 10 }, 5, 51, false },
        { "8 px, but only 4 in the last 100 ms", true, { 2, 2, 2, 2 }, 60, 0, false },
        { "the setting off", false, { 10, 10, 10 }, 5, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QV_SetSettingLong(kSettingKineticScrolling, c.setting ? 1 : 0);
        SetScrollPos(view.hwnd(), SB_VERT, 300, FALSE);
        Drag(c.steps, c.gap, c.pause);
        int dragged = 0;
        for (int step : c.steps)
            dragged += step;
        EXPECT_EQ(view.GetScrollPos(), 300 - dragged) << "the drag itself follows the stylus";
        EXPECT_EQ(view.IsFlicking(), c.flicks);
        Frame();
        const int moved = 300 - dragged - view.GetScrollPos();
        if (c.flicks) {
            // The content goes on the way the stylus went.
            EXPECT_GT(moved * dragged, 0);
        } else {
            EXPECT_EQ(moved, 0);
        }
        FramesUntilStill(1000);
        ASSERT_FALSE(view.IsFlicking());
    }
}

// 20 px in 20 ms: 10 px per period, slowing by 0.97 each period of the device clock, until under
// 0.2 px per period (10 x 0.97^129 < 0.2 < 10 x 0.97^128).
TEST_F(KineticTest, FlickCoastsAndSlowsEveryPeriodUntilAlmostStill)
{
    Drag({ -10, -10 }, 10, 0);
    ASSERT_TRUE(view.IsFlicking());
    EXPECT_FLOAT_EQ(view.Velocity(), -10.0f);
    int position = view.GetScrollPos();
    ASSERT_EQ(position, 320);
    double travelled = 0;
    int frames = 0;
    while (view.IsFlicking() && frames < 1000) {
        const float before = view.Velocity();
        Frame();
        ++frames;
        EXPECT_NEAR(view.Velocity() / before, 0.97, 1e-5) << "period " << frames;
        travelled += -view.Velocity();
        // Each period the content has covered what the speeds add up to, to the pixel.
        EXPECT_NEAR(view.GetScrollPos() - 320, travelled, 1.0) << "period " << frames;
        EXPECT_GE(view.GetScrollPos(), position) << "never back";
        position = view.GetScrollPos();
    }
    EXPECT_EQ(frames, 129);
    EXPECT_GT(-view.Velocity(), 0.0f);
    EXPECT_LT(-view.Velocity(), 0.2f);
    // The timer is gone: more time moves nothing.
    Frame(1000);
    EXPECT_EQ(view.GetScrollPos(), position);
}

// A period that comes late slows the flick as much as the periods it spans.
TEST_F(KineticTest, LatePeriodSlowsByTheTimeThatPassed)
{
    Drag({ -10, -10 }, 10, 0);
    ASSERT_TRUE(view.IsFlicking());
    Frame(150);
    EXPECT_NEAR(view.Velocity(), -10.0 * std::pow(0.97, 3), 1e-4);
}

TEST_F(KineticTest, FlickStopsAtOnceAtEitherEnd)
{
    struct Case {
        const char* what;
        int from;
        std::vector<int> steps;
        int end;
    };
    // The range is 0 to 700 (1,000 pixels, 300 shown).
    const Case cases[] = {
        { "the top", 60, { 10, 10 }, 0 },
        { "the bottom", 640, { -10, -10 }, 700 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScrollPos(view.hwnd(), SB_VERT, c.from, FALSE);
        Drag(c.steps, 10, 0);
        ASSERT_TRUE(view.IsFlicking());
        const int frames = FramesUntilStill(1000);
        EXPECT_LT(frames, 10) << "stopped on reaching the end, not by slowing down";
        EXPECT_EQ(view.GetScrollPos(), c.end);
        EXPECT_EQ(view.Velocity(), 0.0f);
        Frame();
        EXPECT_EQ(view.GetScrollPos(), c.end);
    }
}

TEST_F(KineticTest, DragIntoAnEndDoesNotFlick)
{
    SetScrollPos(view.hwnd(), SB_VERT, 15, FALSE);
    Drag({ 10, 10 }, 10, 0);
    EXPECT_EQ(view.GetScrollPos(), 0);
    EXPECT_FALSE(view.IsFlicking());
}

TEST_F(KineticTest, ScrollBarCodesMoveWithinTheRange)
{
    struct Case {
        int from, code, to;
    };
    const int line = KineticLineStep();
    const Case cases[] = {
        { 300, SB_LINEUP, 300 - line }, { 300, SB_LINEDOWN, 300 + line }, { 300, SB_PAGEUP, 0 },
        { 300, SB_PAGEDOWN, 600 },      { 600, SB_PAGEDOWN, 700 },        { 5, SB_LINEUP, 0 },
        { 300, SB_ENDSCROLL, 300 },
    };
    for (const Case& c : cases) {
        SetScrollPos(view.hwnd(), SB_VERT, c.from, FALSE);
        SendMessageW(view.hwnd(), WM_VSCROLL, MAKELONG(c.code, 0), 0);
        EXPECT_EQ(view.GetScrollPos(), c.to) << "code " << c.code << " from " << c.from;
    }
    EXPECT_GT(line, 0);
}

}
