#include "ControlFixture.h"
#include "Gallery.h"

#include <toolkit/CheckBox.h>
#include <toolkit/FontCache.h>
#include <toolkit/PushButton.h>
#include <toolkit/RadioButton.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/StaticLabel.h>

#include <api/Events.h>

#include <memory>
#include <vector>

namespace {

class ButtonTest : public ControlTest {
protected:
    static void Place(const Window& control, int y, int height = 30)
    {
        MoveWindow(control.hwnd(), 10, y, 150, height, TRUE);
        PlatformTest_RunUntilIdle();
    }
};

TEST_F(ButtonTest, PressThatSlidesOffSendsNothingAndSlidingBackClicks)
{
    PushButton button(host.hwnd(), u"OK");
    Place(button, 10);
    Down(button.hwnd(), 20, 15);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(GetFocus(), button.hwnd());
    Move(button.hwnd(), 200, 15);
    EXPECT_FALSE(button.IsPressed());
    Up(button.hwnd(), 200, 15);
    EXPECT_TRUE(host.commands.empty());

    Down(button.hwnd(), 20, 15);
    Move(button.hwnd(), 20, 100);
    Move(button.hwnd(), 30, 12);
    EXPECT_TRUE(button.IsPressed());
    Up(button.hwnd(), 30, 12);
    EXPECT_FALSE(button.IsPressed());
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].control, button.hwnd());
}

TEST_F(ButtonTest, KeysPressAndReleaseOrMoveTheFocus)
{
    PushButton button(host.hwnd(), u"OK");
    Place(button, 10);
    SetFocus(button.hwnd());
    struct Case {
        UINT key;
        size_t commands;
        std::vector<WPARAM> moves;
    };
    const Case cases[] = {
        { VK_RETURN, 1, {} }, { VK_SPACE, 1, {} }, { VK_SELECT, 1, {} }, { VK_LEFT, 0, { 1 } },
        { VK_UP, 0, { 1 } },  { VK_RIGHT, 0, { 0 } }, { VK_DOWN, 0, { 0 } }, { VK_TAB, 0, { 0 } },
    };
    for (const Case& c : cases) {
        host.commands.clear();
        host.focusMoves.clear();
        Press(c.key);
        EXPECT_EQ(host.commands.size(), c.commands) << c.key;
        EXPECT_EQ(host.focusMoves, c.moves) << c.key;
    }
    host.focusMoves.clear();
    PressWith({ VK_SHIFT }, VK_TAB);
    PressWith({ VK_CONTROL }, VK_TAB);
    EXPECT_EQ(host.focusMoves, std::vector<WPARAM> { 1 });
    EXPECT_EQ(host.keys, std::vector<std::string> { std::to_string(VK_TAB) }) << "Ctrl+Tab goes to the parent";
}

TEST_F(ButtonTest, RadioGroupKeepsOneSelected)
{
    std::vector<std::unique_ptr<RadioButton>> group;
    for (int i = 0; i < 4; ++i) {
        group.push_back(std::make_unique<RadioButton>(host.hwnd(), u"option", i ? group.back().get() : nullptr));
        Place(*group.back(), 10 + 35 * i);
    }
    group[0]->SetChecked(true);
    Tap(group[2]->hwnd(), 10, 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group[static_cast<size_t>(i)]->IsChecked(), i == 2) << i;
    EXPECT_EQ(host.commands.size(), 1u);
    Tap(group[2]->hwnd(), 10, 10);
    EXPECT_EQ(host.commands.size(), 2u) << "selecting the selected one still tells the parent";

    group[2]->SetChecked(false);
    for (auto& button : group)
        EXPECT_FALSE(button->IsChecked());

    // A button that leaves the group no longer takes part in it.
    group[1].reset();
    EXPECT_EQ(group[0]->Next(), group[2].get());
    group[3]->SetChecked(true);
    group[0]->SetChecked(true);
    EXPECT_FALSE(group[3]->IsChecked());
}

TEST_F(ButtonTest, LockedOrDisabledBoxStaysAsItIs)
{
    CheckBox box(host.hwnd(), u"vibrate");
    Place(box, 10);
    Tap(box.hwnd(), 10, 10);
    EXPECT_TRUE(box.IsChecked());
    Press(VK_SPACE);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(host.commands.size(), 2u);

    host.commands.clear();
    box.SetLocked(true);
    Tap(box.hwnd(), 10, 10);
    Press(VK_RETURN);
    EXPECT_FALSE(box.IsChecked());
    box.SetLocked(false);
    box.SetEnabled(false);
    Tap(box.hwnd(), 10, 10);
    Press(VK_RETURN);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(ButtonTest, ScrollingLabelScrollsOnlyWhileTooWide)
{
    ScrollingLabel label(host.hwnd(), u"a status text far too long to fit in this small frame", false);
    Place(label, 10, 20);
    UpdateWindow(label.hwnd());
    ASSERT_TRUE(label.IsScrolling());
    Later(1000); // ten periods: one pixel each at 96 DPI
    label.Invalidate(true);
    EXPECT_GE(label.Offset(), 10.0f);

    label.SetText(u"short");
    UpdateWindow(label.hwnd());
    EXPECT_FALSE(label.IsScrolling());
    EXPECT_EQ(label.Offset(), 0.0f);
}

TEST_F(ButtonTest, ScrollingLabelHandsTapsToItsParent)
{
    struct Recorder : HostWindow {
        std::vector<POINT> downs;
        LRESULT OnLButtonDown(HWND, BOOL, int x, int y, UINT) override
        {
            downs.push_back(POINT { x, y });
            return 0;
        }
    } parent;
    ScrollingLabel label(parent.hwnd(), u"text", true);
    MoveWindow(label.hwnd(), 30, 40, 100, 20, TRUE);
    Tap(label.hwnd(), 5, 6);
    ASSERT_EQ(parent.downs.size(), 1u);
    EXPECT_EQ(parent.downs[0].x, 35);
    EXPECT_EQ(parent.downs[0].y, 46);
}

TEST_F(ButtonTest, StaticLabelTakesUpTheNewFontOnRefresh)
{
    StaticLabel label(host.hwnd(), u"Name");
    Font* before = GetNormalFont();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label.hwnd(), WM_GETFONT, 0, 0)), before->Handle());
    SetFontName(u"Another Face");
    Font* after = GetNormalFont();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label.hwnd(), WM_GETFONT, 0, 0)), after->Handle());
    SetFontName(u"Tahoma");
}

// The buttons as a settings screen shows them: two push buttons, check boxes ticked, clear,
// disabled and locked, and a group of option buttons with one picked.
Form* MakeButtonScreen(HWND& focus)
{
    auto* screen = new StackedScreen;
    HWND parent = screen->hwnd();
    std::vector<std::unique_ptr<PushButton>> buttons;
    buttons.push_back(std::make_unique<PushButton>(parent, u"Send"));
    buttons.push_back(std::make_unique<PushButton>(parent, u"Cancel"));
    focus = screen->AddSideBySide(std::move(buttons)).front()->hwnd();
    screen->Space();
    screen->Add(std::make_unique<CheckBox>(parent, u"Remember password"))->SetChecked(true);
    screen->Add(std::make_unique<CheckBox>(parent, u"Vibrate"));
    auto* disabled = screen->Add(std::make_unique<CheckBox>(parent, u"Light (not on this phone)"));
    disabled->SetEnabled(false);
    auto* locked = screen->Add(std::make_unique<CheckBox>(parent, u"Save history (locked)"));
    locked->SetChecked(true);
    locked->SetLocked(true);
    screen->Space();
    RadioButton* previous = nullptr;
    for (const WCHAR* label : { u"Online", u"Away", u"Invisible" })
        previous = screen->Add(std::make_unique<RadioButton>(parent, label, previous));
    previous->Previous()->SetChecked(true); // Away
    return screen;
}

// The labels: plain ones, and scrolling ones with text that fits and text that does not.
Form* MakeLabelScreen(HWND&)
{
    auto* screen = new StackedScreen;
    HWND parent = screen->hwnd();
    screen->Add(std::make_unique<StaticLabel>(parent, u"Nickname"));
    screen->Add(std::make_unique<StaticLabel>(parent, u"A label of the platform wraps its text onto further lines"),
                2);
    screen->Space();
    // A heading with its rule line, then a text too wide for its frame, which scrolls round.
    screen->Add(std::make_unique<ScrollingLabel>(parent, u"Account", true));
    screen->Add(std::make_unique<ScrollingLabel>(parent, u"At the lake until six, then home for dinner and a film",
                                                 false));
    return screen;
}

COLORREF FormCorner(const Theme& theme)
{
    return theme.WindowBackground;
}

const bool kButtonScreens = AddGalleryScreen({ "buttons", MakeButtonScreen, FormCorner })
    && AddGalleryScreen({ "labels", MakeLabelScreen, FormCorner });

}
