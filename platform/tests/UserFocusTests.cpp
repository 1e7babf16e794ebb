// Where the keyboard focus goes when windows are hidden, disabled and activated again, what
// SetActiveWindow and SetCapture hand back, and what ValidateRect takes from a window's children.
#include "UserMessageLog.h"

#include <platform_test.h>

#include <functional>

using namespace user_tests;

namespace {

// Two screens: "a" holds a panel with a text field and a button; "b" is another screen.
class UserFocus : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        a = windows.create("a", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        panel = windows.create("panel", WS_CHILD | WS_VISIBLE, a, { 0, 0, 240, 100 });
        edit = windows.create("edit", WS_CHILD | WS_VISIBLE, panel, { 10, 10, 200, 40 });
        button = windows.create("button", WS_CHILD | WS_VISIBLE, a, { 10, 150, 200, 180 });
        b = windows.create("b", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 300 });
        SetActiveWindow(a);
        PlatformTest_RunUntilIdle();
    }
    void TearDown() override
    {
        ReleaseCapture();
        for (HWND top : { b, a })
            if (IsWindow(top))
                DestroyWindow(top);
        PlatformTest_RunUntilIdle();
    }
    std::string name(HWND hwnd) const { return hwnd ? windows.name_of(hwnd) : "none"; }

    TestWindows windows;

public: // the table's steps use them
    HWND a { nullptr }, panel { nullptr }, edit { nullptr }, button { nullptr }, b { nullptr };
};

struct FocusCase {
    const char* name;
    std::function<void(UserFocus&)> steps;
    const char* focus;
    const char* active;
};

class UserFocusAfter : public UserFocus, public testing::WithParamInterface<FocusCase> { };

TEST_P(UserFocusAfter, HidingDisablingAndActivating)
{
    GetParam().steps(*this);
    EXPECT_EQ(name(GetFocus()), GetParam().focus);
    EXPECT_EQ(name(GetActiveWindow()), GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(Rows, UserFocusAfter, testing::Values(
    FocusCase { "hiding the focused control gives the focus to its parent",
                [](UserFocus& t) { SetFocus(t.button); ShowWindow(t.button, SW_HIDE); }, "a", "a" },
    FocusCase { "hiding a control around the focus gives it to that control's parent",
                [](UserFocus& t) { SetFocus(t.edit); ShowWindow(t.panel, SW_HIDE); }, "a", "a" },
    FocusCase { "hiding another control leaves the focus",
                [](UserFocus& t) { SetFocus(t.edit); ShowWindow(t.button, SW_HIDE); }, "edit", "a" },
    FocusCase { "disabling the window leaves the focus on its control",
                [](UserFocus& t) { SetFocus(t.edit); EnableWindow(t.a, FALSE); }, "edit", "a" },
    FocusCase { "disabling the panel leaves the focus on its control",
                [](UserFocus& t) { SetFocus(t.edit); EnableWindow(t.panel, FALSE); }, "edit", "a" },
    FocusCase { "disabling the focused control takes the focus",
                [](UserFocus& t) { SetFocus(t.button); EnableWindow(t.button, FALSE); }, "none", "a" },
    FocusCase { "activated again, the window gives the focus back to its control",
                [](UserFocus& t) { SetFocus(t.edit); SetActiveWindow(t.b); SetActiveWindow(t.a); }, "edit", "a" },
    FocusCase { "hidden and shown again, the same",
                [](UserFocus& t) { SetFocus(t.button); ShowWindow(t.a, SW_HIDE); ShowWindow(t.a, SW_SHOW); }, "button", "a" },
    FocusCase { "after a box it owned, as a message box leaves it",
                [](UserFocus& t) {
                    SetFocus(t.edit);
                    EnableWindow(t.a, FALSE);
                    HWND box = CreateWindowExW(WS_EX_TOPMOST, TestWindows::class_name(), u"box", WS_POPUP | WS_VISIBLE,
                                               20, 100, 200, 100, t.a, nullptr, nullptr, nullptr);
                    SetFocus(box);
                    EnableWindow(t.a, TRUE);
                    DestroyWindow(box);
                }, "edit", "a" },
    FocusCase { "a control hidden while away leaves the focus on the window",
                [](UserFocus& t) { SetFocus(t.edit); SetActiveWindow(t.b); ShowWindow(t.panel, SW_HIDE); SetActiveWindow(t.a); }, "a", "a" },
    FocusCase { "a control disabled while away, the same",
                [](UserFocus& t) { SetFocus(t.button); SetActiveWindow(t.b); EnableWindow(t.button, FALSE); SetActiveWindow(t.a); }, "a", "a" },
    FocusCase { "a control destroyed while away, the same",
                [](UserFocus& t) { SetFocus(t.button); SetActiveWindow(t.b); DestroyWindow(t.button); SetActiveWindow(t.a); }, "a", "a" },
    FocusCase { "no window active after SetActiveWindow(0): no focus either",
                [](UserFocus& t) { SetFocus(t.edit); SetActiveWindow(nullptr); }, "none", "none" },
    FocusCase { "and activated again the control has it back",
                [](UserFocus& t) { SetFocus(t.edit); SetActiveWindow(nullptr); SetActiveWindow(t.a); }, "edit", "a" }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(static_cast<unsigned char>(c))) c = '_'; return n; });

struct ReturnCase {
    const char* call;
    std::function<HWND(UserFocus&)> make;
    const char* returned;
};

// One call after another, each with what it hands back: the window that was active or held the
// capture before it, or none.
TEST_F(UserFocus, SetActiveWindowAndSetCaptureReturnWhatWasThereBefore)
{
    const ReturnCase calls[] = {
        { "SetActiveWindow(b)", [](UserFocus& t) { return SetActiveWindow(t.b); }, "a" },
        { "SetActiveWindow(b) again", [](UserFocus& t) { return SetActiveWindow(t.b); }, "b" },
        { "SetActiveWindow of a child", [](UserFocus& t) { return SetActiveWindow(t.edit); }, "none" },
        { "GetActiveWindow after it", [](UserFocus&) { return GetActiveWindow(); }, "b" },
        { "SetActiveWindow(0)", [](UserFocus&) { return SetActiveWindow(nullptr); }, "b" },
        { "SetActiveWindow(0) with none active", [](UserFocus&) { return SetActiveWindow(nullptr); }, "none" },
        { "SetActiveWindow(a)", [](UserFocus& t) { return SetActiveWindow(t.a); }, "none" },
        { "SetCapture(button)", [](UserFocus& t) { return SetCapture(t.button); }, "none" },
        { "SetCapture(edit)", [](UserFocus& t) { return SetCapture(t.edit); }, "button" },
        { "SetCapture(edit) again", [](UserFocus& t) { return SetCapture(t.edit); }, "edit" },
        { "GetCapture", [](UserFocus&) { return GetCapture(); }, "edit" },
        { "SetCapture(a) after ReleaseCapture", [](UserFocus& t) { ReleaseCapture(); return SetCapture(t.a); }, "none" },
        { "SetCapture(0)", [](UserFocus&) { return SetCapture(nullptr); }, "a" },
        { "GetCapture at the end", [](UserFocus&) { return GetCapture(); }, "none" },
    };
    for (const ReturnCase& c : calls) {
        SetLastError(1234);
        EXPECT_EQ(name(c.make(*this)), c.returned) << c.call;
        if (std::string(c.call) == "SetActiveWindow of a child") {
            EXPECT_EQ(GetLastError(), 0u) << "the phone's platform clears the error for a child";
        }
    }
}

struct ValidateCase {
    const char* name;
    DWORD parent_style;
    RECT validated; // in the parent's client area; empty: the whole (a null rectangle)
    RECT first_left;  // the first child's update bounds afterwards (client coordinates), empty: none
    bool second_left; // whether the second child keeps its update
};

class UserValidate : public testing::TestWithParam<ValidateCase> {
protected:
    TestWindows windows;
};

// Children everything was invalidated in; the parent validated in part or whole. What lies under the
// validated area is validated in the children too, unless the parent clips its children.
TEST_P(UserValidate, ValidateRectOnTheParentReachesTheChildrenUnderIt)
{
    const ValidateCase& c = GetParam();
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    HWND parent = windows.create("parent", WS_POPUP | WS_VISIBLE | c.parent_style, nullptr, { 0, 0, 240, 300 });
    HWND first = windows.create("first", WS_CHILD | WS_VISIBLE, parent, { 0, 0, 100, 50 });
    HWND second = windows.create("second", WS_CHILD | WS_VISIBLE, parent, { 0, 100, 100, 150 });
    PlatformTest_RunUntilIdle();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    const bool whole = IsRectEmpty(&c.validated);
    ASSERT_TRUE(ValidateRect(parent, whole ? nullptr : &c.validated));

    RECT left {};
    const BOOL any = GetUpdateRect(first, &left, FALSE);
    if (IsRectEmpty(&c.first_left)) {
        EXPECT_FALSE(any) << left.left << "," << left.top << "," << left.right << "," << left.bottom;
    } else {
        EXPECT_TRUE(any);
        EXPECT_TRUE(EqualRect(&left, &c.first_left)) << left.left << "," << left.top << "," << left.right << "," << left.bottom;
    }
    EXPECT_EQ(GetUpdateRect(second, nullptr, FALSE) != FALSE, c.second_left);
    EXPECT_EQ(GetUpdateRect(parent, nullptr, FALSE) != FALSE, !whole) << "the parent itself";
    DestroyWindow(parent);
    PlatformTest_RunUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Rows, UserValidate, testing::Values(
    ValidateCase { "whole", 0, {}, {}, false },
    ValidateCase { "over the first child", 0, { 0, 0, 120, 60 }, {}, true },
    ValidateCase { "over its top half", 0, { 0, 0, 240, 25 }, { 0, 25, 100, 50 }, true },
    ValidateCase { "beside both", 0, { 150, 0, 240, 300 }, { 0, 0, 100, 50 }, true },
    ValidateCase { "clipping its children, whole", WS_CLIPCHILDREN, {}, { 0, 0, 100, 50 }, true }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_'; return n; });

}
