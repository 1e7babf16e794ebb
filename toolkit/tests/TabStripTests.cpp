#include "ControlFixture.h"
#include "Gallery.h"
#include "SolidIcon.h"

#include <toolkit/ScrollingTabStrip.h>
#include <toolkit/ThemeManager.h>

#include <api/Settings.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The strip's parent: every notification with the selection it reported and a key's code.
class StripParent : public HostWindow {
public:
    struct Notice {
        int code;
        int selection;
        WORD key;
    };
    std::vector<Notice> notices;

protected:
    LRESULT OnNotify(HWND window, int id, NMHDR* header) override
    {
        WORD key = 0;
        if (header->code == TCN_KEYDOWN)
            key = reinterpret_cast<NMTCKEYDOWN*>(header)->wVKey;
        int selection = static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        notices.push_back({ static_cast<int>(header->code), selection, key });
        return HostWindow::OnNotify(window, id, header);
    }
};

// A label tab that records the taps it is given, in its own coordinates.
class RecordingTab : public LabelTab {
public:
    RecordingTab(WideString text, std::vector<std::string>& log) : LabelTab(std::move(text)), m_log(log) { }
    void OnStylusDown(HWND, BOOL doubleTap, int x, int y, UINT) override
    {
        m_log.push_back(WideToUtf8(Text()) + " " + std::to_string(x) + "," + std::to_string(y) +
                        (doubleTap ? " double" : ""));
    }

private:
    std::vector<std::string>& m_log;
};

template <typename Strip>
class StripTest : public ControlTest {
protected:
    StripTest()
    {
        // Below where a shell bar left by an earlier test would cover it.
        MoveWindow(strip.hwnd(), 0, 60, 240, 30, TRUE);
        PlatformTest_RunUntilIdle();
    }
    ~StripTest() override { ReleaseThemeManager(); }

    void Fill(std::vector<std::u16string> labels)
    {
        strip.Tabs().clear();
        for (std::u16string& label : labels) {
            SharedHandle<Tab> tab;
            SharedHandle<Tab>::Create(tab, new RecordingTab(label, log));
            strip.Tabs().push_back(tab);
        }
        strip.Refresh();
        UpdateWindow(strip.hwnd());
        PlatformTest_RunUntilIdle();
        parent.notices.clear();
        parent.focusMoves.clear();
        log.clear();
    }

    // Taps the middle of a tab as it is shown now.
    void TapTab(int index)
    {
        RECT tab {};
        ASSERT_TRUE(SendMessageW(strip.hwnd(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab)));
        Tap(strip.hwnd(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    }

    // The notices other than those of the modifier keys, which reach the parent as any key does.
    std::vector<StripParent::Notice> Changes() const
    {
        std::vector<StripParent::Notice> changes;
        for (const StripParent::Notice& notice : parent.notices)
            if (notice.code == static_cast<int>(TCN_SELCHANGE))
                changes.push_back(notice);
        return changes;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const StripParent::Notice& notice : parent.notices)
            codes.push_back(notice.code);
        return codes;
    }

    std::vector<std::string> log;
    StripParent parent;
    Strip strip { parent.hwnd() };
};

using TabStripTest = StripTest<TabStrip>;
using ScrollingStripTest = StripTest<ScrollingTabStrip>;

TEST_F(TabStripTest, KeysAndTapsSelectAndTheParentHearsEachChange)
{
    Fill({ u"One", u"Two", u"Three" });
    SetFocus(strip.hwnd());
    PlatformTest_RunUntilIdle();
    struct Case {
        const char* what;
        std::function<void()> act;
        int selection;
    };
    const Case cases[] = {
        { "Right", [] { Press(VK_RIGHT); }, 1 },
        { "Right", [] { Press(VK_RIGHT); }, 2 },
        { "Right past the end wraps", [] { Press(VK_RIGHT); }, 0 },
        { "Left before the start wraps", [] { Press(VK_LEFT); }, 2 },
        { "Left", [] { Press(VK_LEFT); }, 1 },
        { "Ctrl+Tab", [] { PressWith({ VK_CONTROL }, VK_TAB); }, 2 },
        { "Ctrl+Shift+Tab", [] { PressWith({ VK_CONTROL, VK_SHIFT }, VK_TAB); }, 1 },
        { "tap", [this] { TapTab(0); }, 0 },
        { "tap", [this] { TapTab(2); }, 2 },
    };
    for (const Case& c : cases) {
        parent.notices.clear();
        c.act();
        EXPECT_EQ(strip.Selection(), c.selection) << c.what;
        std::vector<StripParent::Notice> changes = Changes();
        ASSERT_EQ(changes.size(), 1u) << c.what;
        EXPECT_EQ(changes[0].selection, c.selection) << c.what << ": the selection is set before the notice";
    }
    EXPECT_TRUE(parent.focusMoves.empty());
}

TEST_F(TabStripTest, KeysItLeavesAloneReachTheParent)
{
    Fill({ u"One", u"Two" });
    SetFocus(strip.hwnd());
    PlatformTest_RunUntilIdle();
    Press(VK_UP);
    Press(VK_DOWN);
    Press(VK_TAB);
    PressWith({ VK_SHIFT }, VK_TAB);
    EXPECT_EQ(parent.focusMoves, (std::vector<WPARAM> { 1, 0, 0, 1 }));
    EXPECT_TRUE(Changes().empty());

    parent.notices.clear();
    Press(VK_RETURN);
    Press('A');
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(parent.notices[0].code, static_cast<int>(TCN_KEYDOWN));
    EXPECT_EQ(parent.notices[0].key, VK_RETURN);
    EXPECT_EQ(parent.notices[1].key, 'A');
    EXPECT_EQ(strip.Selection(), 0);
}

TEST_F(TabStripTest, TapOnTheSelectedTabNotifiesNothingButReachesTheTab)
{
    Fill({ u"One", u"Two" });
    RECT second {};
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    Tap(strip.hwnd(), second.left + 5, 7);
    EXPECT_EQ(Codes(), std::vector<int> { static_cast<int>(TCN_SELCHANGE) });
    EXPECT_EQ(GetFocus(), strip.hwnd());
    parent.notices.clear();
    Tap(strip.hwnd(), second.left + 6, 8);
    EXPECT_TRUE(parent.notices.empty());
    EXPECT_EQ(log, (std::vector<std::string> { "Two 5,7", "Two 6,8" }));
    Tap(strip.hwnd(), 239, 10); // past the last tab
    EXPECT_EQ(strip.Selection(), 1);
    EXPECT_EQ(log.size(), 2u);
}

// A tab that empties the strip from its own handler, as a chat closed from its tab does, and then reads
// its own state: the strip must keep it alive for the whole call.
class SelfRemovingTab : public LabelTab {
public:
    SelfRemovingTab(TabStrip& strip, std::vector<std::string>& log) : LabelTab(u"Gone"), m_strip(strip), m_log(log) { }
    void OnStylusDown(HWND, BOOL, int, int, UINT) override { RemoveAll("tap"); }
    void OnKey(HWND, UINT, BOOL down, SHORT, WORD) override
    {
        if (down)
            RemoveAll("key");
    }

private:
    void RemoveAll(const char* how)
    {
        m_strip.Tabs().clear();
        m_strip.Refresh();
        m_log.push_back(WideToUtf8(Text()) + " " + how);
    }
    TabStrip& m_strip;
    std::vector<std::string>& m_log;
};

TEST_F(TabStripTest, ATabThatTakesItselfOutDuringItsOwnTapOrKeyOutlivesTheCall)
{
    for (const char* how : { "tap", "key" }) {
        SCOPED_TRACE(how);
        Fill({});
        strip.Tabs().push_back(SharedHandle<Tab>::Make<SelfRemovingTab>(strip, log)); // the only reference
        strip.Refresh();
        UpdateWindow(strip.hwnd());
        PlatformTest_RunUntilIdle();
        if (std::string(how) == "tap") {
            TapTab(0);
        } else {
            SetFocus(strip.hwnd());
            Press(VK_RETURN);
        }
        EXPECT_EQ(log, std::vector<std::string> { std::string("Gone ") + how });
        EXPECT_TRUE(strip.Tabs().empty());
        log.clear();
    }
}

TEST_F(TabStripTest, EmptyStripAndOutOfRangeRequestsChangeNothing)
{
    Fill({});
    strip.SelectNext();
    strip.SelectPrevious();
    strip.SelectTab(3);
    EXPECT_EQ(SendMessageW(strip.hwnd(), TCM_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(parent.notices.empty());

    TCITEMW item {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"Inserted");
    SendMessageW(strip.hwnd(), TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&item));
    item.pszText = const_cast<LPWSTR>(u"Last");
    SendMessageW(strip.hwnd(), TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ASSERT_EQ(strip.Tabs().size(), 2u);
    EXPECT_EQ(static_cast<LabelTab*>(strip.Tabs()[1].Get())->Text(), u"Last") << "appended whatever the index";

    // Tabs start 1 px in, are their width plus 4 and 1 px apart.
    RECT first {}, second {};
    ASSERT_EQ(SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)), 1);
    ASSERT_EQ(SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)), 1);
    EXPECT_EQ(first.left, 1);
    EXPECT_EQ(first.right - first.left, strip.Tabs()[0]->Width() + 4);
    EXPECT_EQ(second.left, first.right + 1);
    EXPECT_EQ(first.bottom, 29);
    RECT untouched { 7, 7, 7, 7 };
    EXPECT_EQ(SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&untouched)), 0);
    EXPECT_EQ(untouched.left, 7);
}

TEST_F(TabStripTest, RemovingTabsBelowTheSelectionMovesItToTheLast)
{
    Fill({ u"One", u"Two", u"Three", u"Four" });
    strip.SelectTab(3);
    parent.notices.clear();
    strip.Tabs().resize(2);
    strip.Refresh();
    EXPECT_EQ(strip.Selection(), 1);
    EXPECT_EQ(Codes(), std::vector<int> { static_cast<int>(TCN_SELCHANGE) });
}

TEST_F(ScrollingStripTest, RemovingTabsBelowTheSelectionLeavesItAndTellsNobody)
{
    Fill({ u"One", u"Two", u"Three", u"Four" });
    strip.SelectTab(3);
    parent.notices.clear();
    strip.Tabs().resize(2);
    strip.Refresh();
    EXPECT_EQ(strip.Selection(), 3);
    EXPECT_TRUE(parent.notices.empty());
    // Nothing reaches past the tabs: a key or a paint with the selection beyond them.
    Press(VK_RETURN);
    UpdateWindow(strip.hwnd());
    strip.SelectNext();
    EXPECT_EQ(strip.Selection(), 0);
}


TEST_F(TabStripTest, IconTabsTakeTheIconSizeTheTabHeightHasRoomFor)
{
    struct Case {
        int dpi;
        int tabSize; // the setting: tab heights of 21, 26 or 31 px at 96 DPI
        int icon;
    };
    const Case cases[] = { { 96, 0, 16 }, { 96, 1, 16 }, { 96, 2, 22 }, { 192, 1, 32 }, { 192, 2, 44 } };
    for (const Case& c : cases) {
        testdevice::ScreenScope screen(240, 320, c.dpi, u"PocketPC");
        QV_SetSettingLong("Display/TabSize", c.tabSize);
        TabIcon icon;
        EXPECT_EQ(icon.IconSize(), c.icon) << c.dpi << " dpi, size " << c.tabSize;
        EXPECT_EQ(icon.Width(), c.icon * 3 / 2);
        TextTab text(u"Chats");
        EXPECT_EQ(text.Width(), text.Label().Width() + text.Icon().Width() * 2 / 3);
    }
}

TEST_F(TabStripTest, ATextTabDrawsItsIconBeforeItsLabel)
{
    auto* tab = new TextTab(u"Chats");
    tab->Icon().SetIcons(SolidIcon(tab->Icon().IconSize(), RGB(200, 0, 0)), nullptr);
    SharedHandle<Tab> handle;
    SharedHandle<Tab>::Create(handle, tab);
    strip.Tabs().push_back(handle);
    strip.Refresh();
    SetFocus(parent.hwnd());
    UpdateWindow(strip.hwnd());
    RECT rect {};
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    int red = 0, firstRed = rect.right;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (Pixel(strip.hwnd(), x, y) == RGB(200, 0, 0)) {
                ++red;
                firstRed = std::min(firstRed, x);
            }
    const int size = tab->Icon().IconSize();
    EXPECT_EQ(red, size * size) << "the whole icon, once";
    EXPECT_LT(firstRed, rect.left + tab->Icon().Width()) << "at the tab's left";
}

TEST_F(TabStripTest, SelectedTabIsDrawnSelectedAndLabelled)
{
    Fill({ u"One", u"Two" });
    strip.SelectTab(1);
    SetFocus(parent.hwnd());
    UpdateWindow(strip.hwnd());
    PlatformTest_RunUntilIdle();
    Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT margins {};
    theme.TabMargins(&margins);
    RECT first {}, second {};
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    // The first row of each face, clear of the label.
    int faceTop = margins.top + 2;
    const ColourTriple& selected = theme.SelectedTabGradient.top;
    const ColourTriple& plain = theme.TabUpperGradient.top;
    EXPECT_EQ(Pixel(strip.hwnd(), second.left + 4, faceTop), RGB(selected.red, selected.green, selected.blue));
    EXPECT_EQ(Pixel(strip.hwnd(), first.left + 4, faceTop), RGB(plain.red, plain.green, plain.blue));
    // Each label is drawn in its colour somewhere inside its tab.
    auto hasColour = [&](const RECT& tab, COLORREF colour) {
        for (int y = faceTop; y < tab.bottom; ++y)
            for (int x = tab.left; x < tab.right; ++x)
                if (Pixel(strip.hwnd(), x, y) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasColour(second, theme.SelectedTabText));
    EXPECT_TRUE(hasColour(first, theme.TabText));
}

TEST_F(ScrollingStripTest, FittingTabsShowNoArrowsAndStayPut)
{
    Fill({ u"One", u"Two" });
    strip.SelectTab(1);
    EXPECT_EQ(strip.TargetOffset(), 0);
    EXPECT_EQ(strip.ScrollOffset(), 0);
    EXPECT_FALSE(strip.LeftArrowShown());
    EXPECT_FALSE(strip.RightArrowShown());
}

// The widest a tab is laid out, from the widths its tabs ask for in a strip 240 wide: each tab
// takes 5 pixels more than its width, so 225 are left for three tabs' texts and icons.
TEST(TabWidthRule, TheWidestGiveWayUntilAllFitButNoneBelowAThirdOfTheStrip)
{
    constexpr int kUnlimited = std::numeric_limits<int>::max();
    struct Case {
        std::vector<int> widths;
        int clientWidth;
        int widest;
    };
    const Case cases[] = {
        { { 40, 90, 95 }, 240, kUnlimited },  // all fit, with nothing to spare
        { { 40, 90, 96 }, 240, 95 },          // one pixel over: the widest gives it up
        { { 40, 90, 330 }, 240, 95 },         // a long group name takes what is left
        { { 40, 300, 330 }, 240, 92 },        // two long ones share it
        { { 330, 40, 90 }, 240, 95 },         // wherever the long one stands
        { { 60, 60, 60, 60, 60, 60 }, 240, 80 }, // many that cannot fit scroll, none cut below a third
        { { 30, 460 }, 480, 440 },
        { {}, 240, kUnlimited },
        { { 300 }, 0, kUnlimited },           // not laid out yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabStrip::WidestTab(c.widths, c.clientWidth), c.widest)
            << ::testing::PrintToString(c.widths) << " in " << c.clientWidth;
}

TEST_F(ScrollingStripTest, ALongLabelIsShortenedWithinItsTabSoEveryTabStaysOnTheStrip)
{
    Fill({ u"One", u"Two", u"A label far too long for any strip on a phone's screen to hold whole" });
    strip.SelectTab(2);
    UpdateWindow(strip.hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(strip.TargetOffset(), 0);
    EXPECT_FALSE(strip.LeftArrowShown());
    EXPECT_FALSE(strip.RightArrowShown());
    RECT last {};
    ASSERT_TRUE(SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&last)));
    EXPECT_EQ(last.right, 240) << "it takes the room that is left";
    // The text ends inside its tab instead of running over the others and off the strip.
    Theme& theme = *GetThemeManager()->CurrentTheme();
    int leftmost = 240;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < leftmost; ++x)
            if (Pixel(strip.hwnd(), x, y) == theme.SelectedTabText)
                leftmost = x;
    EXPECT_LT(leftmost, 240) << "the label is drawn";
    EXPECT_GT(leftmost, last.left);
}

// Moves the held device clock on one timer period at a time until the glide ends; the offsets
// after each period, the last one the target. Empty when it has not ended after 200 periods.
std::vector<int> GlideUntilSettled(ScrollingTabStrip& strip)
{
    std::vector<int> offsets;
    for (int period = 0; period < 200; ++period) {
        platform::simulator::AdvanceClock(25);
        PlatformTest_RunUntilIdle();
        offsets.push_back(strip.ScrollOffset());
        if (strip.ScrollOffset() == strip.TargetOffset())
            return offsets;
    }
    return {};
}

TEST_F(ScrollingStripTest, GlidesOnItsTimerUntilTheSelectedTabIsCentred)
{
    Fill({ u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel" });
    ASSERT_TRUE(strip.RightArrowShown());
    EXPECT_FALSE(strip.LeftArrowShown());
    SetFocus(strip.hwnd());
    PlatformTest_RunUntilIdle();

    Press(VK_RIGHT);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    Press(VK_RIGHT); // Echo
    ASSERT_EQ(strip.Selection(), 4);
    ASSERT_GT(strip.TargetOffset(), 0);
    // The glide runs on the device clock: held still, the strip stays where it is.
    int start = strip.ScrollOffset();
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(strip.ScrollOffset(), start);
    // Each 25 ms moves it a fifth of the way that is left, at least a pixel.
    std::vector<int> offsets = GlideUntilSettled(strip);
    ASSERT_FALSE(offsets.empty()) << "target " << strip.TargetOffset();
    int from = start;
    for (int offset : offsets) {
        int left = strip.TargetOffset() - from;
        int step = std::max(1, std::abs(left) / 5);
        EXPECT_EQ(offset, from + (left > 0 ? step : -step)) << "from " << from;
        from = offset;
    }
    RECT echo {};
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&echo));
    EXPECT_LE(std::abs((echo.left + echo.right) / 2 - 120), 1) << "centred";
    EXPECT_TRUE(strip.LeftArrowShown());
    EXPECT_TRUE(strip.RightArrowShown());

    // The last tab: the strip ends at the right edge, and the right box goes.
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT); // wraps to Hotel
    ASSERT_EQ(strip.Selection(), 7);
    ASSERT_FALSE(GlideUntilSettled(strip).empty());
    RECT hotel {};
    SendMessageW(strip.hwnd(), TCM_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&hotel));
    EXPECT_EQ(hotel.right, 240);
    EXPECT_TRUE(strip.LeftArrowShown());
    EXPECT_FALSE(strip.RightArrowShown());
    // Settled: a later tick moves nothing.
    int settled = strip.ScrollOffset();
    SendMessageW(strip.hwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(strip.ScrollOffset(), settled);
}

TEST_F(ScrollingStripTest, EachTickMovesAFifthOfTheWayAtLeastOnePixel)
{
    Fill({ u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel" });
    strip.SelectTab(7);
    int target = strip.TargetOffset();
    ASSERT_GT(target, 10);
    std::vector<int> offsets;
    while (strip.ScrollOffset() != target && offsets.size() < 200) {
        SendMessageW(strip.hwnd(), WM_TIMER, 1, 0);
        offsets.push_back(strip.ScrollOffset());
    }
    ASSERT_EQ(strip.ScrollOffset(), target);
    EXPECT_EQ(offsets[0], target / 5);
    for (size_t i = 1; i < offsets.size(); ++i) {
        int step = offsets[i] - offsets[i - 1];
        EXPECT_EQ(step, std::max(1, (target - offsets[i - 1]) / 5)) << i;
    }
}

TEST_F(ScrollingStripTest, ArrowBoxesStepTheSelection)
{
    Fill({ u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel" });
    Tap(strip.hwnd(), 238, 15); // the right box
    EXPECT_EQ(strip.Selection(), 1);
    EXPECT_EQ(Codes(), std::vector<int> { static_cast<int>(TCN_SELCHANGE) });
    EXPECT_TRUE(log.empty()) << "a tap on a box reaches no tab";
    strip.SelectTab(5);
    ASSERT_FALSE(GlideUntilSettled(strip).empty());
    ASSERT_TRUE(strip.LeftArrowShown());
    Tap(strip.hwnd(), 2, 15); // the left box
    EXPECT_EQ(strip.Selection(), 4);
    UpdateWindow(strip.hwnd());

    // The boxes are drawn in the theme's arrow colours, with a head pointing outwards.
    Theme& theme = *GetThemeManager()->CurrentTheme();
    ASSERT_FALSE(GlideUntilSettled(strip).empty());
    UpdateWindow(strip.hwnd());
    int q = 30 / 4;
    EXPECT_EQ(Pixel(strip.hwnd(), q + 3, 2 * q), theme.ScrollArrowFill) << "inside the left head";
    EXPECT_EQ(Pixel(strip.hwnd(), 240 - q - 3, 2 * q), theme.ScrollArrowFill) << "inside the right head";
}

}

namespace {

// A fitting strip at the top and a scrolling one below it, glided to its fifth tab.
class StripSheet : public Form {
public:
    StripSheet() : Form(u"Tabs", nullptr)
    {
        FitToWorkArea(*this);
        int height = GetThemeManager()->CurrentTheme()->TabHeight();
        for (const char16_t* label : { u"Chats", u"Contacts", u"Groups" })
            Add(fitting, label);
        for (const char16_t* label : { u"Alpha", u"Bravo", u"Charlie", u"Delta", u"Echo", u"Foxtrot", u"Golf", u"Hotel" })
            Add(scrolling, label);
        layout->SetTopOffset(0);
        layout->AddTopRow(fitting.hwnd(), height);
        LayoutSpec below;
        below.top = height * 2;
        below.bottom = height * 3;
        layout->Place(scrolling.hwnd(), below);
        layout->Layout(true);
        fitting.Refresh();
        scrolling.Refresh();
        fitting.SelectTab(1);
        scrolling.SelectTab(4);
        for (int tick = 0; tick < 500 && scrolling.ScrollOffset() != scrolling.TargetOffset(); ++tick)
            SendMessageW(scrolling.hwnd(), WM_TIMER, 1, 0);
    }

    TabStrip fitting { hwnd() };
    ScrollingTabStrip scrolling { hwnd() };

protected:
    LRESULT OnPaint(HWND window) override
    {
        BufferedPaint paint(window);
        GetThemeManager()->CurrentTheme()->FillBackground(paint.Handle(), paint.Client());
        return 0;
    }

private:
    static void Add(TabStrip& strip, const char16_t* label)
    {
        SharedHandle<Tab> tab;
        SharedHandle<Tab>::Create(tab, new LabelTab(label));
        strip.Tabs().push_back(tab);
    }
};

// The top-left pixel is the strip's background.
COLORREF PanelTop(const Theme& theme)
{
    return theme.PanelFill;
}

const bool kTabStripScreen = AddGalleryScreen({ "tabstrips",
                                                [](HWND& focus) -> Form* {
                                                    auto* sheet = new StripSheet;
                                                    focus = sheet->fitting.hwnd();
                                                    return sheet;
                                                },
                                                PanelTop });

}
