// Stylus and keys through the input path: hit testing, activation by tap, capture, double taps,
// the standard scroll bar and dialog navigation.
#include "UserMessageLog.h"

#include <platform_test.h>

using namespace user_tests;

namespace {

class UserInput : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_AdvanceInputClock(10000); // no double tap with an earlier test's taps
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 200, 200 }, CS_DBLCLKS);
        PlatformTest_RunUntilIdle();
    }
    void TearDown() override
    {
        if (GetCapture())
            ReleaseCapture();
        DestroyWindow(form);
        PlatformTest_RunUntilIdle();
    }
    void only_input()
    {
        PlatformTest_RunUntilIdle();
        windows.clear();
        windows.ignore({ WM_PAINT, WM_ERASEBKGND, WM_WINDOWPOSCHANGED });
    }

    TestWindows windows;
    HWND form {};
};

TEST_F(UserInput, TapGoesToTheTopmostVisibleEnabledChild)
{
    windows.create("below", WS_CHILD | WS_VISIBLE, form, { 10, 10, 100, 100 });
    windows.create("hidden", WS_CHILD, form, { 10, 10, 100, 100 });
    HWND disabled = windows.create("disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, form, { 120, 10, 180, 60 });
    only_input();
    // Children keep creation order: the first created lies on top.
    PlatformTest_Tap(20, 30);
    PlatformTest_Tap(130, 20); // a disabled child's input goes to its parent
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "below", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20) },
                       { "below", WM_LBUTTONUP, 0, MAKELPARAM(10, 20) },
                       { "form", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 20) },
                       { "form", WM_LBUTTONUP, 0, MAKELPARAM(130, 20) },
                   },
                   "taps");
    EXPECT_EQ(WindowFromPoint(POINT { 130, 20 }), form);
    EnableWindow(disabled, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT { 130, 20 }), disabled);
}

TEST_F(UserInput, MoveOnlyWhileTheStylusIsDown)
{
    only_input();
    PlatformTest_StylusMove(50, 50);
    PlatformTest_StylusDown(50, 50);
    PlatformTest_StylusMove(60, 55);
    PlatformTest_StylusUp(60, 55);
    PlatformTest_StylusMove(70, 70);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "form", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50) },
                       { "form", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 55) },
                       { "form", WM_LBUTTONUP, 0, MAKELPARAM(60, 55) },
                   },
                   "stylus drag");
}

TEST_F(UserInput, CaptureKeepsTheStylusOutsideTheWindowWithNegativeCoordinates)
{
    HWND button = windows.create("button", WS_CHILD | WS_VISIBLE, form, { 50, 50, 100, 100 });
    only_input();
    windows.react("button", [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN)
            SetCapture(h);
        if (m == WM_LBUTTONUP)
            ReleaseCapture();
        return std::nullopt;
    });
    PlatformTest_StylusDown(60, 60);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetCapture(), button);
    PlatformTest_StylusMove(10, 20);
    PlatformTest_StylusUp(10, 20);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10) },
                       { "button", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-40, -30) },
                       { "button", WM_LBUTTONUP, 0, MAKELPARAM(-40, -30) },
                       { "button", WM_CAPTURECHANGED, 0, 0 },
                   },
                   "captured drag");
    EXPECT_EQ(GetCapture(), nullptr);
}

struct DoubleTapCase {
    const char* name;
    UINT class_style;
    DWORD pause;
    int second_x;
    UINT second_message;
    UINT third_message; // a quick third tap at the second's place
};

class UserDoubleTap : public UserInput, public testing::WithParamInterface<DoubleTapCase> { };

TEST_P(UserDoubleTap, SecondTapIsADoubleClickOnlyWhenQuickCloseAndWanted)
{
    const auto& c = GetParam();
    windows.create("target", WS_CHILD | WS_VISIBLE, form, { 0, 0, 150, 150 }, c.class_style);
    only_input();
    PlatformTest_Tap(20, 20);
    PlatformTest_AdvanceInputClock(c.pause);
    PlatformTest_Tap(c.second_x, 20);
    PlatformTest_Tap(c.second_x, 20);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "target", WM_LBUTTONDOWN, ANY, ANY },
                       { "target", WM_LBUTTONUP, ANY, ANY },
                       { "target", c.second_message, ANY, ANY },
                       { "target", WM_LBUTTONUP, ANY, ANY },
                       { "target", c.third_message, ANY, ANY },
                       { "target", WM_LBUTTONUP, ANY, ANY },
                   },
                   c.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserDoubleTap,
                         testing::Values(DoubleTapCase { "quick and close", CS_DBLCLKS, 100, 22, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN },
                                         DoubleTapCase { "class without double clicks", 0, 100, 22, WM_LBUTTONDOWN, WM_LBUTTONDOWN },
                                         DoubleTapCase { "too slow", CS_DBLCLKS, 800, 22, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK },
                                         DoubleTapCase { "too far", CS_DBLCLKS, 100, 60, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK }),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST_F(UserInput, TapOnAnInactiveWindowActivatesItWithClickActive)
{
    HWND other = windows.create("other", WS_POPUP | WS_VISIBLE, nullptr, { 0, 220, 100, 300 });
    EXPECT_EQ(GetActiveWindow(), other);
    only_input();
    windows.ignore({ WM_SETFOCUS, WM_KILLFOCUS });
    PlatformTest_Tap(10, 10);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "other", WM_ACTIVATE, WA_INACTIVE, W("form") },
                       { "form", WM_ACTIVATE, WA_CLICKACTIVE, W("other") },
                       { "form", WM_LBUTTONDOWN, ANY, ANY },
                       { "form", WM_LBUTTONUP, ANY, ANY },
                   },
                   "click activation");
    DestroyWindow(other);
}

TEST_F(UserInput, KeysGoToTheFocusWindow)
{
    HWND edit = windows.create("edit", WS_CHILD | WS_VISIBLE, form, { 0, 0, 10, 10 });
    SetFocus(edit);
    only_input();
    PlatformTest_KeyPress(VK_TSOFT1);
    PlatformTest_TypeText(u"1");
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "edit", WM_KEYDOWN, VK_F1, ANY },
                       { "edit", WM_KEYUP, VK_F1, ANY },
                       { "edit", WM_KEYDOWN, '1', ANY },
                       { "edit", WM_CHAR, '1', ANY },
                       { "edit", WM_KEYUP, '1', ANY },
                   },
                   "soft key and digit");
}

// Scroll bars -----------------------------------------------------------------------------

TEST_F(UserInput, ScrollRangeBeyondThePageShowsTheBarAndChangesTheClientArea)
{
    HWND list = windows.create("list", WS_CHILD | WS_VISIBLE, form, { 0, 0, 100, 100 });
    only_input();
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 299, 100, 0, 0 };
    SetScrollInfo(list, SB_VERT, &info, TRUE);
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    info = SCROLLINFO { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0 };
    SetScrollInfo(list, SB_VERT, &info, TRUE);
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0);
    windows.ignore({ WM_WINDOWPOSCHANGED });
    windows.expect({
                       { "list", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100 - bar, 100) },
                       { "list", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100) },
                   },
                   "bar appears and goes");
}

struct ClampCase {
    int min, max;
    UINT page;
    int asked, kept;
};

class UserScrollClamp : public testing::TestWithParam<ClampCase> { };

TEST_P(UserScrollClamp, PositionStaysWithinTheRangeLessThePage)
{
    TestWindows windows;
    HWND w = windows.create("w", WS_POPUP);
    const auto& c = GetParam();
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, c.min, c.max, c.page, 0, 0 };
    SetScrollInfo(w, SB_VERT, &info, FALSE);
    SetScrollPos(w, SB_VERT, c.asked, FALSE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), c.kept);
    info = SCROLLINFO { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, c.asked, 0 };
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &info, FALSE), c.kept);
    DestroyWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, UserScrollClamp,
                         testing::Values(ClampCase { 0, 299, 100, 150, 150 }, ClampCase { 0, 299, 100, 250, 200 },
                                         ClampCase { 0, 299, 100, -5, 0 }, ClampCase { 10, 20, 0, 25, 20 },
                                         ClampCase { 0, 50, 100, 30, 0 }, ClampCase { 0, 99999, 1000, 99000, 99000 }));

TEST(UserScrollInfo, WindowWithoutScrollInformationAnswersPositionZero)
{
    TestWindows windows;
    HWND w = windows.create("w", WS_POPUP);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_ALL, 5, 5, 5, 5, 5 };
    EXPECT_TRUE(GetScrollInfo(w, SB_VERT, &info));
    EXPECT_EQ(info.nPos, 0);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 0);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    DestroyWindow(w);
}

TEST_F(UserInput, StylusOnTheBarSendsScrollCodes)
{
    HWND list = windows.create("list", WS_CHILD | WS_VISIBLE, form, { 0, 0, 100, 130 });
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 399, 100, 0, 0 };
    SetScrollInfo(list, SB_VERT, &info, TRUE);
    int trackpos_during_track = -1;
    windows.react("list", [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK) {
            SCROLLINFO si { sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0 };
            GetScrollInfo(h, SB_VERT, &si);
            trackpos_during_track = si.nTrackPos;
        }
        if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBPOSITION)
            SetScrollPos(h, SB_VERT, HIWORD(w), TRUE);
        return std::nullopt;
    });
    only_input();
    int bar_x = 100 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    int arrow = GetSystemMetrics(SM_CXVSCROLL);
    PlatformTest_Tap(bar_x, 2);                 // up arrow
    PlatformTest_Tap(bar_x, 130 - 2);           // down arrow
    PlatformTest_Tap(bar_x, 100);               // below the thumb
    PlatformTest_StylusDown(bar_x, arrow + 2);  // on the thumb at the top
    PlatformTest_StylusMove(bar_x, arrow + 32);
    PlatformTest_StylusUp(bar_x, arrow + 32);
    PlatformTest_RunUntilIdle();
    windows.ignore({ WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCMOUSEMOVE });
    auto scrolls = windows.of(WM_VSCROLL);
    std::vector<int> codes;
    for (const auto& r : scrolls)
        codes.push_back(LOWORD(r.wparam));
    EXPECT_EQ(codes, (std::vector<int> { SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL,
                                         SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL }));
    ASSERT_EQ(scrolls.size(), 9u);
    int track = HIWORD(scrolls[6].wparam);
    EXPECT_GT(track, 0);
    EXPECT_EQ(trackpos_during_track, track);
    EXPECT_EQ(HIWORD(scrolls[7].wparam), track);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), track);
    for (const auto& r : scrolls)
        EXPECT_EQ(r.lparam, 0);
}

// Dialog navigation -----------------------------------------------------------------------

class UserDialogNavigation : public UserInput {
protected:
    void SetUp() override
    {
        UserInput::SetUp();
        first = windows.create("first", WS_CHILD | WS_VISIBLE | WS_TABSTOP, form, { 0, 0, 50, 20 });
        windows.create("label", WS_CHILD | WS_VISIBLE, form, { 0, 20, 50, 40 });
        second = windows.create("second", WS_CHILD | WS_VISIBLE | WS_TABSTOP, form, { 0, 40, 50, 60 });
        SetFocus(first);
        only_input();
        windows.ignore({ WM_SETFOCUS, WM_KILLFOCUS });
    }
    // The program's loop: IsDialogMessage on the foreground window, else translate and dispatch.
    void pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            HWND foreground = GetForegroundWindow();
            if (foreground && GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId() && IsDialogMessageW(foreground, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void wants(const char* name, LRESULT code)
    {
        windows.react(name, [code](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m == WM_GETDLGCODE) {
                EXPECT_NE(l, 0); // the MSG being navigated
                return code;
            }
            return std::nullopt;
        });
    }

    HWND first {};
    HWND second {};
};

TEST_F(UserDialogNavigation, TabAskesTheFormToMoveAndEnterEscapeBecomeOkCancel)
{
    PlatformTest_KeyPress(VK_TAB);
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_KeyPress(VK_TBACK);
    pump();
    windows.expect({
                       { "first", WM_GETDLGCODE, VK_TAB, ANY },
                       { "form", WM_NEXTDLGCTL, 0, 0 },
                       { "first", WM_KEYUP, VK_TAB, ANY },
                       { "first", WM_GETDLGCODE, VK_RETURN, ANY },
                       { "form", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0 },
                       { "first", WM_KEYUP, VK_RETURN, ANY },
                       { "first", WM_GETDLGCODE, VK_ESCAPE, ANY },
                       { "form", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0 },
                       { "first", WM_KEYUP, VK_ESCAPE, ANY },
                   },
                   "plain form");
    // A plain window's default procedure ignores WM_NEXTDLGCTL: the focus stays.
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(UserDialogNavigation, ControlsThatWantKeysGetThem)
{
    wants("first", DLGC_WANTALLKEYS);
    PlatformTest_KeyPress(VK_TAB);
    PlatformTest_KeyPress(VK_RETURN);
    pump();
    windows.expect({
                       { "first", WM_GETDLGCODE, VK_TAB, ANY },
                       { "first", WM_KEYDOWN, VK_TAB, ANY },
                       { "first", WM_CHAR, '\t', ANY },
                       { "first", WM_KEYUP, VK_TAB, ANY },
                       { "first", WM_GETDLGCODE, VK_RETURN, ANY },
                       { "first", WM_KEYDOWN, VK_RETURN, ANY },
                       { "first", WM_CHAR, '\r', ANY },
                       { "first", WM_KEYUP, VK_RETURN, ANY },
                   },
                   "control wanting all keys");
    wants("first", DLGC_WANTTAB);
    PlatformTest_KeyPress(VK_TAB);
    PlatformTest_KeyPress(VK_ESCAPE);
    pump();
    windows.expect({
                       { "first", WM_GETDLGCODE, VK_TAB, ANY },
                       { "first", WM_KEYDOWN, VK_TAB, ANY },
                       { "first", WM_CHAR, '\t', ANY },
                       { "first", WM_KEYUP, VK_TAB, ANY },
                       { "first", WM_GETDLGCODE, VK_ESCAPE, ANY },
                       { "form", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0 },
                       { "first", WM_KEYUP, VK_ESCAPE, ANY },
                   },
                   "edit wanting tab only");
}

TEST(UserDialogClass, DialogWindowsMoveTheFocusBetweenTabStops)
{
    HWND dialog = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto child = [&](DWORD style, int id) {
        return CreateWindowExW(0, TestWindows::class_name(), u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, dialog,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    HWND one = child(WS_TABSTOP, 1);
    child(0, 2);
    HWND three = child(WS_TABSTOP, 3);
    HWND four = child(WS_TABSTOP | WS_DISABLED, 4);
    EXPECT_EQ(GetNextDlgTabItem(dialog, one, FALSE), three);
    EXPECT_EQ(GetNextDlgTabItem(dialog, three, FALSE), one); // wraps, skipping the disabled one
    EXPECT_EQ(GetNextDlgTabItem(dialog, one, TRUE), three);
    EXPECT_NE(GetNextDlgTabItem(dialog, three, FALSE), four);
    SetFocus(one);
    SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), three);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(one), 1);
    EXPECT_EQ(GetFocus(), one);
    PlatformTest_KeyPress(VK_TAB);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    EXPECT_EQ(GetFocus(), three);
    DestroyWindow(dialog);
}

// The dialog manager chooses the whole text of an edit it gives the focus to, by Tab or by
// WM_NEXTDLGCTL, so typing replaces it; SetFocus alone leaves the edit's own caret.
TEST(UserDialogClass, AnEditTheDialogManagerFocusesHasItsWholeTextChosen)
{
    struct Case {
        const char* how;
        std::function<void(HWND dialog, HWND next)> move;
        const char16_t* afterTyping;
    };
    auto pumpAsDialog = [](HWND dialog) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
    };
    const Case cases[] = {
        { "Tab", [&](HWND dialog, HWND) { PlatformTest_KeyPress(VK_TAB); pumpAsDialog(dialog); }, u"xy" },
        { "WM_NEXTDLGCTL forwards", [](HWND dialog, HWND) { SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0); }, u"xy" },
        { "WM_NEXTDLGCTL with the control",
          [](HWND dialog, HWND next) { SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1); },
          u"xy" },
        { "SetFocus", [](HWND, HWND next) { SetFocus(next); }, u"nxyobody" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        HWND dialog = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        auto edit = [&](const char16_t* text, int top) {
            return CreateWindowExW(0, u"EDIT", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, top, 200,
                                   20, dialog, nullptr, nullptr, nullptr);
        };
        HWND first = edit(u"first", 0);
        HWND next = edit(u"nobody", 30);
        SendMessageW(next, EM_SETSEL, 1, 1);
        SetFocus(first);
        c.move(dialog, next);
        EXPECT_EQ(GetFocus(), next);
        PlatformTest_TypeText(u"xy");
        pumpAsDialog(dialog);
        WCHAR text[32] {};
        GetWindowTextW(next, text, 32);
        EXPECT_EQ(std::u16string(text), c.afterTyping);
        DestroyWindow(dialog);
    }
}

}

namespace {

TEST_F(UserInput, CaptureTakenWhileHandlingThePressHoldsForMovesAlreadyQueued)
{
    windows.create("button", WS_CHILD | WS_VISIBLE, form, { 50, 50, 100, 100 });
    windows.create("neighbour", WS_CHILD | WS_VISIBLE, form, { 100, 50, 150, 100 });
    only_input();
    windows.react("button", [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN)
            SetCapture(h);
        if (m == WM_LBUTTONUP)
            ReleaseCapture();
        return std::nullopt;
    });
    // A host delivers a burst of events before the loop runs.
    PlatformTest_StylusDown(60, 60);
    PlatformTest_StylusMove(120, 60);
    PlatformTest_StylusMove(250, 60);
    PlatformTest_StylusUp(250, 60);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10) },
                       { "button", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 10) },
                       { "button", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 10) },
                       { "button", WM_LBUTTONUP, 0, MAKELPARAM(200, 10) },
                       { "button", WM_CAPTURECHANGED, 0, 0 },
                   },
                   "burst with capture");
}

}

namespace {

TEST_F(UserInput, TapOnADisabledOwnerBringsItsPopupForward)
{
    HWND popup = windows.create("popup", WS_POPUP | WS_VISIBLE, form, { 0, 220, 100, 300 });
    EnableWindow(form, FALSE); // as a modal popup does
    HWND other = windows.create("other", WS_POPUP | WS_VISIBLE, nullptr, { 150, 220, 200, 300 });
    EXPECT_EQ(GetActiveWindow(), other);
    only_input();
    windows.ignore({ WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE });
    PlatformTest_Tap(10, 10);
    PlatformTest_RunUntilIdle();
    windows.expect({}, "no stylus messages for the disabled owner");
    EXPECT_EQ(GetActiveWindow(), popup);
    EnableWindow(form, TRUE);
    DestroyWindow(other);
}

}
