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

    // One period of the flick timer on the device clock.
    void Frame()
    {
        Later(50);
        SendMessageW(view.hwnd(), WM_TIMER, 1, 0);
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
    Down(view.hwnd(), 100, 100);
    EXPECT_FALSE(view.IsFlicking());
    EXPECT_EQ(view.Velocity(), 0.0f);
    Up(view.hwnd(), 100, 100);
    EXPECT_FALSE(view.IsFlicking());
}

TEST_F(KineticTest, NoFlickWithTheSettingOff)
{
    QV_SetSettingLong(kSettingKineticScrolling, 0);
    Drag({ 10, 10, 10 }, 5, 0);
    EXPECT_EQ(view.GetScrollPos(), 270);
    EXPECT_FALSE(view.IsFlicking());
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
