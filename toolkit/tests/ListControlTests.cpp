#include "ControlFixture.h"
#include "Gallery.h"

#include <toolkit/ListControl.h>
#include <toolkit/TextItem.h>

#include <platform_shell_test.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A row of a fixed height that records what reaches it.
class RecordingRow : public ListItem {
public:
    RecordingRow(std::vector<std::string>& log, int id, int height = 30) : m_log(log), m_id(id), m_height(height) { }
    int Height() override { return m_height; }
    void OnStylusDown(const RECT&, bool doubleTap, int, int, UINT) override
    {
        m_log.push_back("down " + std::to_string(m_id) + (doubleTap ? " double" : ""));
    }
    void OnClick(const RECT&, int, int, UINT) override { m_log.push_back("click " + std::to_string(m_id)); }
    void ContextMenu(POINT) override { m_log.push_back("menu " + std::to_string(m_id)); }

private:
    std::vector<std::string>& m_log;
    int m_id;
    int m_height;
};

class ListTest : public ControlTest {
protected:
    ListTest()
    {
        MoveWindow(list.hwnd(), 0, 0, 200, 300, TRUE);
        PlatformTest_RunUntilIdle();
    }

    void Fill(int count, int height = 30)
    {
        list.GetRows().clear();
        for (int i = 0; i < count; ++i) {
            SharedHandle<ListItem> row;
            SharedHandle<ListItem>::Create(row, new RecordingRow(log, i, height));
            list.GetRows().push_back(row);
        }
        list.Refresh();
        UpdateWindow(list.hwnd());
        PlatformTest_RunUntilIdle();
        host.notifications.clear();
        host.focusMoves.clear();
        log.clear();
    }

    std::vector<std::string> log;
    ListControl list { host.hwnd() };
};

TEST_F(ListTest, TapSelectsTheRowAndNotifiesOnlyOnAChange)
{
    Fill(5);
    Tap(list.hwnd(), 50, 75); // row 2
    EXPECT_EQ(list.Selection(), 2);
    EXPECT_EQ(GetFocus(), list.hwnd());
    EXPECT_EQ(host.notifications, std::vector<int> { static_cast<int>(kListSelectionChanged) });
    EXPECT_EQ(log, (std::vector<std::string> { "down 2", "click 2" }));

    host.notifications.clear();
    Tap(list.hwnd(), 50, 89); // the same row again
    EXPECT_TRUE(host.notifications.empty());
    Tap(list.hwnd(), 50, 250); // below the last row
    EXPECT_EQ(list.Selection(), 2);
    EXPECT_TRUE(host.notifications.empty());
}

TEST_F(ListTest, LiftOverAnotherRowDoesNotClick)
{
    Fill(5);
    POINT down = OnScreen(list.hwnd(), 50, 15);
    POINT up = OnScreen(list.hwnd(), 50, 45);
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_StylusDown(down.x, down.y);
    PlatformTest_StylusMove(up.x, up.y);
    PlatformTest_StylusUp(up.x, up.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(list.Selection(), 0);
    EXPECT_EQ(log, std::vector<std::string> { "down 0" });
}

struct KeyCase {
    const char* what;
    int rows;
    int from;
    std::vector<UINT> keys;
    int selection;
    int notifications;
    std::vector<WPARAM> focusMoves;
};

TEST_F(ListTest, KeysMoveTheSelection)
{
    // 10 rows of 30 pixels in a 300-pixel list: ten rows painted. 20 rows: the same ten shown.
    const KeyCase cases[] = {
        { "down", 5, 0, { VK_DOWN, VK_DOWN }, 2, 2, {} },
        { "right as down", 5, 1, { VK_RIGHT }, 2, 1, {} },
        { "up", 5, 3, { VK_UP, VK_LEFT }, 1, 2, {} },
        { "tab", 5, 3, { VK_TAB }, 4, 1, {} },
        { "down at the last row leaves", 5, 4, { VK_DOWN }, 4, 0, { 0 } },
        { "up at the first row leaves", 5, 0, { VK_UP }, 0, 0, { 1 } },
        { "tab at the last row leaves", 5, 4, { VK_TAB }, 4, 0, { 0 } },
        { "home", 5, 3, { VK_HOME }, 0, 1, {} },
        { "end", 5, 1, { VK_END }, 4, 1, {} },
        { "page down", 20, 0, { VK_NEXT }, 9, 0, {} },
        { "page down near the end", 20, 15, { VK_NEXT }, 19, 0, {} },
        { "page up", 20, 15, { VK_PRIOR }, 6, 0, {} },
        { "page up near the top", 20, 4, { VK_PRIOR }, 0, 0, {} },
        { "empty: down leaves", 0, 0, { VK_DOWN }, 0, 0, { 0 } },
        { "empty: end selects 0", 0, 0, { VK_END }, 0, 0, {} },
        { "empty: page keys stay at 0", 0, 0, { VK_NEXT, VK_PRIOR }, 0, 0, {} },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.rows);
        SetFocus(list.hwnd());
        list.SetSelection(c.from);
        list.EnsureVisible(c.from);
        UpdateWindow(list.hwnd());
        PlatformTest_RunUntilIdle();
        host.notifications.clear();
        host.focusMoves.clear();
        for (UINT key : c.keys)
            Press(key);
        EXPECT_EQ(list.Selection(), c.selection);
        EXPECT_EQ(static_cast<int>(host.notifications.size()), c.notifications);
        EXPECT_EQ(host.focusMoves, c.focusMoves);
    }
}

TEST_F(ListTest, ShiftTabGoesBackAndLeavesAtTheTop)
{
    Fill(3);
    SetFocus(list.hwnd());
    list.SetSelection(1);
    PlatformTest_KeyDown(VK_SHIFT);
    Press(VK_TAB);
    Press(VK_TAB);
    PlatformTest_KeyUp(VK_SHIFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(list.Selection(), 0);
    EXPECT_EQ(host.focusMoves, std::vector<WPARAM> { 1 });
}

TEST_F(ListTest, SelectionIsScrolledIntoView)
{
    Fill(20);
    SetFocus(list.hwnd());
    Press(VK_END);
    // 600 pixels of rows in a 300-pixel view: the last row's bottom meets the view's bottom.
    EXPECT_EQ(list.GetScrollPos(), 300);
    RECT last = list.GetItemRect(19);
    EXPECT_EQ(last.bottom, 300);
    Press(VK_HOME);
    EXPECT_EQ(list.GetScrollPos(), 0);
    for (int i = 0; i < 10; ++i)
        Press(VK_DOWN);
    EXPECT_EQ(list.Selection(), 10);
    EXPECT_EQ(list.GetItemRect(10).bottom, 300);
}

TEST_F(ListTest, RowTallerThanTheViewGetsBothCorrections)
{
    list.GetRows().clear();
    for (int height : { 100, 500, 40 }) {
        SharedHandle<ListItem> row;
        SharedHandle<ListItem>::Create(row, new RecordingRow(log, height, height));
        list.GetRows().push_back(row);
    }
    list.Refresh();
    SCROLLINFO info {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = 150;
    SetScrollInfo(list.hwnd(), SB_VERT, &info, FALSE);
    list.EnsureVisible(1);
    // Up by 50 to its top, then down by the 150 it hangs below the view: its bottom edge wins.
    EXPECT_EQ(list.GetScrollPos(), 250);
}

TEST_F(ListTest, EnterOpensTheSelectedRowsMenu)
{
    Fill(5);
    SetFocus(list.hwnd());
    list.SetSelection(3);
    Press(VK_RETURN);
    Press(VK_APPS);
    EXPECT_EQ(log, (std::vector<std::string> { "menu 3", "menu 3" }));
    EXPECT_EQ(list.Selection(), 3);
}

TEST_F(ListTest, EnterOnAnEmptyListDoesNothing)
{
    Fill(0);
    SetFocus(list.hwnd());
    Press(VK_RETURN);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.HitTest(10, 10), -1);
}

// The page count of a paint that met no row is 0; Page Up on the last row must stay in the list.
TEST_F(ListTest, PageUpBeforeAnyPaintStaysInTheList)
{
    Fill(5);
    SetFocus(list.hwnd());
    list.SetSelection(4);
    ValidateRect(list.hwnd(), nullptr);
    // A paint of an area below the last row only.
    RECT below { 0, 200, 200, 300 };
    InvalidateRect(list.hwnd(), &below, FALSE);
    UpdateWindow(list.hwnd());
    ASSERT_EQ(list.PaintedRowCount(), 0);
    Press(VK_PRIOR);
    EXPECT_EQ(list.Selection(), 4);
}

TEST_F(ListTest, SelectedRowIsFilledOnlyWhileTheListHasTheFocus)
{
    Fill(5);
    list.SetSelection(1);
    SetFocus(host.hwnd());
    UpdateWindow(list.hwnd());
    PlatformTest_RunUntilIdle();
    const COLORREF unfocused = Pixel(list.hwnd(), 100, 45);
    SetFocus(list.hwnd());
    UpdateWindow(list.hwnd());
    PlatformTest_RunUntilIdle();
    const COLORREF focused = Pixel(list.hwnd(), 100, 45);
    EXPECT_NE(unfocused, focused);
    EXPECT_EQ(Pixel(list.hwnd(), 100, 75), unfocused); // another row
}

// A row whose handler empties the list it is in, as a section header rebuilding its list does,
// and then goes on using itself: without the list's hold it would be gone by then.
class EmptyingRow : public ListItem {
public:
    EmptyingRow(ListControl& list, bool onDown) : m_list(list), m_onDown(onDown) { }
    void OnStylusDown(const RECT&, bool, int, int, UINT) override
    {
        if (m_onDown)
            EmptyList();
    }
    void OnClick(const RECT&, int, int, UINT) override
    {
        if (!m_onDown)
            EmptyList();
    }

private:
    void EmptyList()
    {
        m_list.GetRows().clear();
        m_list.Refresh();
        ++m_handled;
    }

    ListControl& m_list;
    bool m_onDown;
    int m_handled { 0 };
};

TEST_F(ListTest, RowThatEmptiesTheListFromItsHandlerOutlivesTheCall)
{
    for (bool onDown : { true, false }) {
        SCOPED_TRACE(onDown ? "stylus down" : "click");
        list.GetRows().clear();
        auto* row = new EmptyingRow(list, onDown);
        SharedHandle<ListItem> held;
        SharedHandle<ListItem>::Create(held, row);
        list.GetRows().push_back(held);
        held.Release();
        list.Refresh();
        Tap(list.hwnd(), 50, 10);
        EXPECT_TRUE(list.GetRows().empty());
        EXPECT_EQ(list.Selection(), 0);
    }
}

TEST_F(ListTest, RowsLiveWhileAnotherHolderKeepsThem)
{
    SharedHandle<ListItem> kept;
    {
        ListControl other(host.hwnd());
        SharedHandle<ListItem>::Create(kept, new RecordingRow(log, 7));
        other.GetRows().push_back(kept);
        other.Refresh();
        EXPECT_EQ(kept.Count(), 2);
    }
    EXPECT_EQ(kept.Count(), 1);
}

// A two-line row with an icon of the program's resources, loaded by number at the row's size.
class IconTextItem : public TextItem {
public:
    IconTextItem(UINT icon, const WCHAR* firstLine, const WCHAR* secondLine)
        : TextItem(nullptr, firstLine, secondLine)
    {
        m_icon.Load(GetModuleHandleW(nullptr), icon, m_iconSize);
    }
};

// A list of two-line rows filling the screen, more than it shows, the second row selected.
Form* MakeListScreen(HWND& focus)
{
    struct Row {
        UINT icon;
        const WCHAR* name;
        const WCHAR* detail;
    };
    const Row rows[] = {
        { 301, u"Anna", u"At the lake until six, then home for dinner" },
        { 302, u"Bruno", u"On the phone" },
        { 303, u"Carla", u"" },
        { 304, u"Climbing club", u"12 members" },
        { 301, u"Dmitri", u"Back on Monday" },
        { 302, u"Eva", u"Busy" },
        { 303, u"Farid", u"Away since 14:05" },
        { 304, u"Family", u"5 members" },
        { 301, u"Greta", u"" },
        { 302, u"Hugo", u"Writing the report" },
        { 303, u"Ines", u"In a meeting" },
        { 301, u"Jonas", u"Online" },
    };
    auto* screen = new StackedScreen;
    auto* list = screen->AddFilling(std::make_unique<ListControl>(screen->hwnd()));
    for (const Row& row : rows) {
        SharedHandle<ListItem> item;
        SharedHandle<ListItem>::Create(item, new IconTextItem(row.icon, row.name, row.detail));
        list->GetRows().push_back(item);
    }
    list->Refresh();
    list->SetSelection(1);
    focus = list->hwnd();
    return screen;
}

const bool kListScreen = AddGalleryScreen({ "list", MakeListScreen,
                                            [](const Theme& theme) { return theme.WindowBackground; } });

}
