#include "ControlFixture.h"
#include "Gallery.h"
#include "TestForm.h"

#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/FontCache.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/StaticLabel.h>
#include <toolkit/ThemeManager.h>

#include <api/Events.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Whether the child shows whole inside the panel.
bool Visible(HWND child, HWND panel)
{
    RECT inner = WindowRect(child);
    RECT outer {};
    GetClientRect(panel, &outer);
    MapWindowPoints(panel, nullptr, reinterpret_cast<POINT*>(&outer), 2);
    return inner.top >= outer.top && inner.bottom <= outer.bottom;
}

class ScrollPanelTest : public ControlTest {
protected:
    void TearDown() override
    {
        fields.clear();
        panel.reset();
        if (form && IsWindow(form->hwnd()))
            DestroyWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
    }

    // A form with a field above a panel of `count` fields (taller than the panel) and one below.
    void BuildForm(int count)
    {
        form = new TestForm(nullptr);
        MoveWindow(form->hwnd(), 0, 0, 240, 300, FALSE);
        before = std::make_unique<EditControl>(form->hwnd(), 0, nullptr, false);
        form->layout->Place(before->hwnd(), Spec(5, 5, -5, 25));
        panel = std::make_unique<ScrollPanel>(form->hwnd(), before->hwnd());
        form->layout->Place(panel->hwnd(), Spec(0, 30, 0, -30));
        after = std::make_unique<EditControl>(form->hwnd(), 0, nullptr, false);
        form->layout->Place(after->hwnd(), Spec(5, -25, -5, -5));
        panel->SetNextControl(after->hwnd());
        for (int i = 0; i < count; ++i) {
            fields.push_back(std::make_unique<EditControl>(panel->hwnd(), 0, nullptr, false));
            panel->AddRow(fields.back()->hwnd());
        }
        form->layout->Layout(true);
        form->Show();
        SetActiveWindow(form->hwnd());
        PlatformTest_RunUntilIdle();
    }

    static void ShiftTab() { PressWith({ VK_SHIFT }, VK_TAB); }

    TestForm* form { nullptr };
    std::unique_ptr<EditControl> before;
    std::unique_ptr<EditControl> after;
    std::unique_ptr<ScrollPanel> panel;
    std::vector<std::unique_ptr<EditControl>> fields;
};

TEST_F(ScrollPanelTest, RowsStackDownThePanelAcrossItsWidth)
{
    ScrollPanel panel(host.hwnd(), nullptr);
    MoveWindow(panel.hwnd(), 0, 0, 200, 300, TRUE);
    const int row = panel.RowHeight();
    const int gap = panel.RowGap();
    EXPECT_EQ(row, GetLineHeight() * 4 / 3);
    EXPECT_EQ(gap, row / 5);
    const int top = 2 * row / 5;

    EditControl tall(panel.hwnd(), 0, nullptr, false);
    EditControl left(panel.hwnd(), 0, nullptr, false);
    EditControl right(panel.hwnd(), 0, nullptr, false);
    EditControl alone(panel.hwnd(), 0, nullptr, false);
    panel.AddRow(tall.hwnd(), 2);
    panel.AddHeading(u"Heading");
    panel.AddRowPair(left.hwnd(), right.hwnd(), 40, 50, 6);
    panel.AddRowPair(nullptr, alone.hwnd(), 30, 60, 8);
    panel.Layout().Layout(true);

    const int headingTop = top + 2 * row + 3 * gap;
    const int pairTop = headingTop + row + 2 * gap;
    struct Case {
        const char* name;
        HWND control;
        RECT expected; // in the panel's client area of 200 x 300
    };
    const Case cases[] = {
        { "two rows from 2 % to 98 %", tall.hwnd(), { 4, top, 196, top + 2 * row } },
        { "first of a pair", left.hwnd(), { 4, pairTop, 84, pairTop + row } },
        { "second of a pair after the gap", right.hwnd(), { 96, pairTop, 196, pairTop + row } },
        { "after an empty place", alone.hwnd(), { 80, pairTop + row, 200, pairTop + 2 * row } },
    };
    for (const Case& c : cases) {
        RECT rect = WindowRect(c.control);
        MapWindowPoints(nullptr, panel.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, c.expected.left) << c.name;
        EXPECT_EQ(rect.top, c.expected.top) << c.name;
        EXPECT_EQ(rect.right, c.expected.right) << c.name;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.name;
    }
    HWND heading = nullptr;
    for (HWND child = GetWindow(panel.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != tall.hwnd() && child != left.hwnd() && child != right.hwnd() && child != alone.hwnd())
            heading = child;
    }
    ASSERT_NE(heading, nullptr);
    RECT rect = WindowRect(heading);
    MapWindowPoints(nullptr, panel.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.top, headingTop);

    // A fresh fill starts at the top again; the heading goes, the owner's controls stay.
    panel.ResetRows();
    EXPECT_FALSE(IsWindow(heading));
    EXPECT_TRUE(IsWindow(tall.hwnd()));
    EXPECT_EQ(panel.Layout().SpecOf(tall.hwnd()), nullptr);
    panel.AddRow(alone.hwnd());
    panel.Layout().Layout(true);
    rect = WindowRect(alone.hwnd());
    MapWindowPoints(nullptr, panel.hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.top, top);
}

TEST_F(ScrollPanelTest, TabKeepsTheFocusedFieldVisibleAndLeavesAtEitherEnd)
{
    BuildForm(20);
    SCROLLINFO scroll {};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_ALL;
    GetScrollInfo(panel->hwnd(), SB_VERT, &scroll);
    ASSERT_GT(scroll.nMax - static_cast<int>(scroll.nPage) + 1, 0) << "the fields must not fit";

    SetFocus(before->hwnd());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), fields.front()->hwnd()) << "entering the panel forwards takes its first field";
    for (size_t i = 1; i < fields.size(); ++i) {
        Press(VK_TAB);
        ASSERT_EQ(GetFocus(), fields[i]->hwnd()) << i;
        EXPECT_TRUE(Visible(fields[i]->hwnd(), panel->hwnd())) << i;
    }
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), after->hwnd()) << "Tab on the last field leaves for the next control";
    GetScrollInfo(panel->hwnd(), SB_VERT, &scroll);
    EXPECT_EQ(scroll.nPos, scroll.nMax - static_cast<int>(scroll.nPage) + 1) << "scrolled to the bottom";

    ShiftTab();
    EXPECT_EQ(GetFocus(), fields.back()->hwnd()) << "coming back from below takes the last field";
    for (size_t i = fields.size() - 1; i-- > 0;) {
        ShiftTab();
        ASSERT_EQ(GetFocus(), fields[i]->hwnd()) << i;
        EXPECT_TRUE(Visible(fields[i]->hwnd(), panel->hwnd())) << i;
    }
    ShiftTab();
    EXPECT_EQ(GetFocus(), before->hwnd()) << "Shift+Tab on the first field leaves for the previous control";
    EXPECT_EQ(panel->GetScrollPos(), 0);
}

TEST_F(ScrollPanelTest, WithoutANextControlTheFocusStaysOnTheLastField)
{
    BuildForm(3);
    panel->SetNextControl(nullptr);
    // A hidden last field is no stop: the one before it is the end.
    ShowWindow(fields[2]->hwnd(), SW_HIDE);
    SetFocus(fields[1]->hwnd());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), fields[1]->hwnd());
}

TEST_F(ScrollPanelTest, APanelWithoutFieldsHandsTheFocusOn)
{
    BuildForm(0);
    SetFocus(before->hwnd());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), after->hwnd());
}

TEST_F(ScrollPanelTest, CommandsAndNotificationsOfItsControlsReachItsParent)
{
    ScrollPanel panel(host.hwnd(), nullptr);
    MoveWindow(panel.hwnd(), 0, 0, 200, 300, TRUE);
    PushButton button(panel.hwnd(), u"Apply");
    panel.AddRow(button.hwnd());
    panel.Layout().Layout(true);
    PlatformTest_RunUntilIdle();
    RECT rect = WindowRect(button.hwnd());
    PlatformTest_AdvanceInputClock(1000);
    PlatformTest_Tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PlatformTest_RunUntilIdle();
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].control, button.hwnd());

    NMHDR header { button.hwnd(), 0, static_cast<UINT>(-551) };
    SendMessageW(panel.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(host.notifications, std::vector<int> { -551 });
}

TEST_F(ScrollPanelTest, ItsBackgroundFollowsTheTheme)
{
    ScrollPanel panel(host.hwnd(), nullptr);
    MoveWindow(panel.hwnd(), 0, 0, 200, 300, TRUE);
    QV_SetVariantString("my_profile/privileges", "1050624"); // every theme is open to premium users
    ThemeManager* themes = GetThemeManager();
    for (uint32_t index : { 1u, 2u, 0u }) {
        themes->SelectTheme(index); // tells every window through the refresh event
        ASSERT_EQ(themes->CurrentIndex(), index);
        PlatformTest_RunUntilIdle();
        const Theme& theme = *themes->CurrentTheme();
        HDC dc = GetDC(panel.hwnd());
        const auto brush = static_cast<HBRUSH>(
            reinterpret_cast<HGDIOBJ>(SendMessageW(panel.hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0)));
        EXPECT_EQ(GetTextColor(dc), theme.Text) << index;
        EXPECT_EQ(GetBkColor(dc), theme.WindowBackground) << index;
        ReleaseDC(panel.hwnd(), dc);
        LOGBRUSH fill {};
        GetObjectW(brush, sizeof(fill), &fill);
        EXPECT_EQ(fill.lbColor, theme.WindowBackground) << index;
    }
}

class ComboBoxTest : public ControlTest {
protected:
    ComboBoxTest()
    {
        MoveWindow(combo.hwnd(), 10, 10, 150, 25, TRUE);
        for (const WCHAR* entry : { u"Apple", u"Banana", u"blueberry", u"Cherry" })
            SendMessageW(combo.hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        PlatformTest_RunUntilIdle();
    }

    ComboBox combo { host.hwnd() };
};

TEST_F(ComboBoxTest, SelectStringTakesTheFirstEntryBeginningWithTheText)
{
    struct Case {
        const WCHAR* text;
        int selection;
    };
    const Case cases[] = {
        { u"Cherry", 3 }, { u"b", 1 }, { u"BL", 2 }, { u"cher", 3 }, { u"Kiwi", 0 }, { u"Applesauce", 0 },
    };
    for (const Case& c : cases) {
        SendMessageW(combo.hwnd(), CB_SETCURSEL, 2, 0);
        combo.SelectString(c.text);
        EXPECT_EQ(combo.GetSelection(), c.selection) << std::string(c.text, c.text + std::char_traits<WCHAR>::length(c.text));
    }
}

TEST_F(ComboBoxTest, ArrowsMoveTheFocusWhileClosedAndTheSelectionWhileDropped)
{
    SetFocus(combo.hwnd());
    SendMessageW(combo.hwnd(), CB_SETCURSEL, 1, 0);
    struct Case {
        bool dropped;
        UINT key;
        std::vector<WPARAM> moves;
        int selection;
    };
    const Case cases[] = {
        { false, VK_UP, { 1 }, 1 },   { false, VK_DOWN, { 0 }, 1 }, { false, VK_LEFT, { 1 }, 1 },
        { false, VK_RIGHT, { 0 }, 1 }, { false, VK_TAB, { 0 }, 1 },  { true, VK_DOWN, {}, 2 },
        { true, VK_DOWN, {}, 3 },      { true, VK_UP, {}, 2 },       { true, VK_LEFT, { 1 }, 2 },
    };
    for (const Case& c : cases) {
        host.focusMoves.clear();
        SendMessageW(combo.hwnd(), CB_SHOWDROPDOWN, c.dropped, 0);
        Press(c.key);
        EXPECT_EQ(host.focusMoves, c.moves) << c.key << (c.dropped ? " dropped" : " closed");
        EXPECT_EQ(combo.GetSelection(), c.selection) << c.key << (c.dropped ? " dropped" : " closed");
        EXPECT_EQ(GetFocus(), combo.hwnd());
    }
    SendMessageW(combo.hwnd(), CB_SHOWDROPDOWN, FALSE, 0);
    host.focusMoves.clear();
    PressWith({ VK_SHIFT }, VK_TAB);
    PressWith({ VK_CONTROL }, VK_TAB);
    EXPECT_EQ(host.focusMoves, std::vector<WPARAM> { 1 });
    EXPECT_EQ(host.keys, std::vector<std::string> { std::to_string(VK_TAB) }) << "Ctrl+Tab goes to the parent";
}

TEST_F(ScrollPanelTest, AFocusedComboBoxIsScrolledIntoView)
{
    BuildForm(20);
    ComboBox combo(panel->hwnd());
    panel->AddRow(combo.hwnd());
    panel->Layout().Layout(true);
    ASSERT_FALSE(Visible(combo.hwnd(), panel->hwnd()));
    SetFocus(combo.hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(Visible(combo.hwnd(), panel->hwnd()));
    SetFocus(fields.front()->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(Visible(fields.front()->hwnd(), panel->hwnd()));
    EXPECT_FALSE(Visible(combo.hwnd(), panel->hwnd()));
}

// A settings page's panel: headings, labelled fields side by side, check boxes and a combo box.
class PanelScreen : public Form {
public:
    PanelScreen()
        : Form(u"Settings", nullptr)
    {
        FitToWorkArea(*this);
        auto* panel = Own(std::make_unique<ScrollPanel>(hwnd(), nullptr));
        layout->Fill(panel->hwnd());
        HWND parent = panel->hwnd();
        panel->AddHeading(u"Account");
        panel->AddRowPair(Own(std::make_unique<StaticLabel>(parent, u"Nickname"))->hwnd(),
                          Own(std::make_unique<EditControl>(parent, 0, "nickname", false))->hwnd(), 35, 59, 2);
        panel->AddRow(Own(std::make_unique<EditControl>(parent, 0, "e-mail address", false))->hwnd());
        auto* remember = Own(std::make_unique<CheckBox>(parent, u"Remember password"));
        remember->SetChecked(true);
        panel->AddRow(remember->hwnd());
        panel->AddHeading(u"Display");
        sizes = Own(std::make_unique<ComboBox>(parent));
        for (const WCHAR* entry : { u"Small", u"Normal", u"Large" })
            SendMessageW(sizes->hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        sizes->SelectString(u"Large");
        panel->AddRowPair(Own(std::make_unique<StaticLabel>(parent, u"Text size"))->hwnd(), sizes->hwnd(), 35, 59, 2);
        panel->AddHeading(u"Alerts");
        for (const WCHAR* label : { u"Vibrate", u"Sound on new message", u"Light" })
            panel->AddRow(Own(std::make_unique<CheckBox>(parent, label))->hwnd());
    }

    ComboBox* sizes { nullptr };

protected:
    LRESULT OnPaint(HWND window) override
    {
        PaintDC paint(window);
        return 0;
    }

private:
    template <typename Part>
    Part* Own(std::unique_ptr<Part> part)
    {
        Part* kept = part.get();
        m_parts.push_back(std::move(part));
        return kept;
    }

    std::vector<std::unique_ptr<Window>> m_parts;
};

const bool kPanelScreen = AddGalleryScreen({ "scrollpanel",
                                             [](HWND& focus) -> Form* {
                                                 auto* screen = new PanelScreen;
                                                 // The combo box: an edit field would bring up the input panel.
                                                 focus = screen->sizes->hwnd();
                                                 return screen;
                                             },
                                             [](const Theme& theme) { return theme.WindowBackground; } });

}
