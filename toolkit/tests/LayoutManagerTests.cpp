#include <toolkit/ControlWindowClass.h>
#include <toolkit/LayoutManager.h>
#include <toolkit/Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

LayoutSpec Spec(int left, int top, int right, int bottom, bool topPercent = false, bool leftPercent = false,
                bool rightPercent = false, bool bottomPercent = false)
{
    LayoutSpec spec;
    spec.left = left;
    spec.top = top;
    spec.right = right;
    spec.bottom = bottom;
    spec.topPercent = topPercent;
    spec.leftPercent = leftPercent;
    spec.rightPercent = rightPercent;
    spec.bottomPercent = bottomPercent;
    return spec;
}

struct EdgeCase {
    const char* what;
    LayoutSpec spec;
    int scroll;
    RECT expected;
};

TEST(LayoutEdges, EachSpecForm)
{
    // Client area 240 x 320.
    const EdgeCase cases[] = {
        { "pixels from the near edges", Spec(10, 20, 110, 60), 0, { 10, 20, 110, 60 } },
        { "upper half, full width", Spec(0, 0, 100, 50, false, false, true, true), 0, { 0, 0, 240, 160 } },
        { "80 px against the right edge", Spec(-80, 10, 0, 40), 0, { 160, 10, 240, 40 } },
        { "from the far edges", Spec(-100, -50, -10, -5), 0, { 140, 270, 230, 315 } },
        { "bottom 0 is the far edge", Spec(5, 300, 50, 0), 0, { 5, 300, 50, 320 } },
        { "percent on every edge", Spec(25, 10, 75, 90, true, true, true, true), 0, { 60, 32, 180, 288 } },
        { "percent rounds toward zero", Spec(0, 33, 33, 66, true, false, true, true), 0, { 0, 105, 79, 211 } },
        { "scrolled by 30", Spec(10, 20, 110, 60), 30, { 10, -10, 110, 30 } },
    };
    for (const EdgeCase& c : cases) {
        RECT rect = LayoutManager::PlaceEdges(c.spec, 240, 320, c.scroll);
        EXPECT_EQ(rect.left, c.expected.left) << c.what;
        EXPECT_EQ(rect.top, c.expected.top) << c.what;
        EXPECT_EQ(rect.right, c.expected.right) << c.what;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.what;
    }
}

class Container : public Window {
public:
    Container()
        : Window(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr)
    {
    }
};

class LayoutTest : public ::testing::Test {
protected:
    HWND Child(DWORD style = WS_TABSTOP | WS_VISIBLE, LPCWSTR className = nullptr)
    {
        HWND child = CreateWindowExW(0, className ? className : GetControlWindowClass().Name(), u"",
                                     WS_CHILD | style, 0, 0, 1, 1, container.hwnd(), nullptr, nullptr, nullptr);
        return child;
    }

    // The child's rectangle in the container's client coordinates.
    RECT Placed(HWND child)
    {
        RECT rect {};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, container.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    Container container;
    LayoutManager layout { container };
};

void ExpectRect(const RECT& actual, const RECT& expected, const char* what)
{
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

TEST_F(LayoutTest, RowsStackAndFillingChildrenTakeTheRest)
{
    HWND top1 = Child();
    HWND top2 = Child();
    HWND bottom = Child();
    HWND filling = Child();
    layout.AddTopRow(top1, 20);
    layout.AddTopRow(top2, 30);
    layout.AddBottomRow(bottom, 40);
    layout.Fill(filling);
    layout.Layout(true);
    ExpectRect(Placed(top1), { 0, 0, 240, 20 }, "first top row");
    ExpectRect(Placed(top2), { 0, 20, 240, 50 }, "second top row");
    ExpectRect(Placed(bottom), { 0, 280, 240, 320 }, "bottom row");
    ExpectRect(Placed(filling), { 0, 50, 240, 280 }, "filling child");
    EXPECT_EQ(layout.TopOffset(), 50);
    EXPECT_EQ(layout.BottomOffset(), 40);
}

TEST_F(LayoutTest, BottomRowsStackUpwards)
{
    HWND lowest = Child();
    HWND above = Child();
    HWND overlapping = Child();
    layout.AddBottomRow(lowest, 40);
    layout.AddBottomRow(above, 25);
    layout.AddBottomRow(overlapping, 10, true);
    layout.Layout(false);
    ExpectRect(Placed(lowest), { 0, 280, 240, 320 }, "lowest row");
    ExpectRect(Placed(above), { 0, 255, 240, 280 }, "row above it");
    ExpectRect(Placed(overlapping), { 0, 245, 240, 255 }, "row that reserves nothing");
    EXPECT_EQ(layout.BottomOffset(), 65);

    layout.Remove(above);
    EXPECT_EQ(layout.BottomOffset(), 40);
    // The lowest row was added while the offset was 0: removing it resets the offset.
    layout.Remove(lowest);
    EXPECT_EQ(layout.BottomOffset(), 0);
    layout.Remove(lowest); // no spec any more: ignored
    EXPECT_EQ(layout.BottomOffset(), 0);
}

TEST_F(LayoutTest, RemoveCanKeepTheOffsets)
{
    HWND row = Child();
    layout.AddTopRow(row, 20);
    layout.Remove(row, true);
    EXPECT_EQ(layout.TopOffset(), 20);
    EXPECT_EQ(layout.SpecOf(row), nullptr);
}

TEST_F(LayoutTest, ComboBoxWindowIncludesItsList)
{
    HWND combo = Child(WS_VISIBLE, u"COMBOBOX");
    ASSERT_NE(combo, nullptr);
    layout.Place(combo, Spec(10, 10, -10, 30));
    layout.Layout(false);
    RECT placed = Placed(combo);
    EXPECT_EQ(placed.top, 10);
    EXPECT_EQ(placed.right - placed.left, 220);
    // The platform's combo box keeps its field's height and takes the rest for its list.
    RECT dropped {};
    SendMessageW(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 160);
}

TEST_F(LayoutTest, ScrollingMovesAllButFillingChildren)
{
    HWND placed = Child();
    HWND filling = Child();
    HWND tall = Child();
    layout.Place(placed, Spec(0, 100, 100, 120));
    layout.Place(tall, Spec(0, 500, 100, 600));
    layout.Fill(filling);
    layout.Layout(true);
    ASSERT_TRUE(GetWindowLongW(container.hwnd(), GWL_STYLE) & WS_VSCROLL);
    SetScrollPos(container.hwnd(), SB_VERT, 30, FALSE);
    ASSERT_EQ(container.GetScrollPos(), 30);
    layout.Layout(false);
    EXPECT_EQ(Placed(placed).top, 70);
    EXPECT_EQ(Placed(tall).top, 470);
    EXPECT_EQ(Placed(filling).top, 0);
}

TEST_F(LayoutTest, ScrollBarFollowsTheChildren)
{
    HWND tall = Child();
    layout.Place(tall, Spec(0, 300, 100, 500));
    layout.Layout(true);
    EXPECT_TRUE(GetWindowLongW(container.hwnd(), GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0 };
    GetScrollInfo(container.hwnd(), SB_VERT, &info);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 500);
    EXPECT_EQ(info.nPage, 320u);

    SetScrollPos(container.hwnd(), SB_VERT, 50, FALSE);
    layout.Place(tall, Spec(0, 10, 100, 50));
    layout.Layout(true);
    EXPECT_FALSE(GetWindowLongW(container.hwnd(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(container.GetScrollPos(), 0);
}

TEST_F(LayoutTest, TabOrderRunsByRowsThenColumns)
{
    HWND right = Child();
    HWND left = Child();
    HWND below = Child();
    HWND noStop = Child(WS_VISIBLE);
    HWND disabled = Child();
    HWND hidden = Child(WS_TABSTOP);
    HWND last = Child();
    layout.Place(right, Spec(120, 10, 200, 30));
    layout.Place(left, Spec(10, 10, 100, 30));
    layout.Place(below, Spec(10, 40, 100, 60));
    layout.Place(noStop, Spec(10, 70, 100, 90));
    layout.Place(disabled, Spec(10, 100, 100, 120));
    layout.Place(hidden, Spec(10, 130, 100, 150));
    layout.Place(last, Spec(10, 160, 100, 180));
    EnableWindow(disabled, FALSE);
    layout.Layout(false);
    EXPECT_EQ(layout.TabOrder(), (std::vector<HWND> { left, right, below, disabled, hidden, last }));

    EXPECT_EQ(layout.NextTabStop(left, false), right);
    EXPECT_EQ(layout.NextTabStop(below, false), last); // skips the disabled and the hidden one
    EXPECT_EQ(layout.NextTabStop(last, false), last);  // no wrap-around
    EXPECT_EQ(layout.NextTabStop(last, true), below);
    EXPECT_EQ(layout.NextTabStop(left, true), left);
    EXPECT_EQ(layout.NextTabStop(noStop, false), noStop); // not a tab stop: stays
}

TEST(LayoutTabStops, NoTabStopsGiveNone)
{
    Container container;
    LayoutManager layout(container);
    EXPECT_EQ(layout.NextTabStop(container.hwnd(), false), nullptr);
}

}
