#include <toolkit/CheckBox.h>
#include <toolkit/ControlWindowClass.h>
#include <toolkit/EditControl.h>
#include <toolkit/Form.h>
#include <toolkit/FontCache.h>
#include <toolkit/ListControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/TextItem.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/PaintDC.h>

#include "TestForm.h"
#include "ToolkitTest.h"

#include <DeviceTest.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kPremium = "1050624";

HWND PlainWindow(const RECT& rect, LPCWSTR title = u"owner")
{
    return CreateWindowExW(0, GetControlWindowClass().Name(), title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
}

class FormTest : public ToolkitTest {
protected:
    void TearDown() override
    {
        testdevice::SaveScreenshotOnFailure("form-");
        if (form && IsWindow(form->hwnd()))
            DestroyWindow(form->hwnd());
        form = nullptr;
        if (owner)
            DestroyWindow(owner);
        PlatformTest_RunUntilIdle();
        ToolkitTest::TearDown();
    }

    TestForm* form { nullptr };
    HWND owner { nullptr };
};

TEST_F(FormTest, MetricsFollowTheLineHeight)
{
    form = new TestForm(nullptr);
    int line = GetLineHeight();
    EXPECT_EQ(form->rowHeight, line * 4 / 3);
    EXPECT_EQ(form->gap, form->rowHeight / 5);
    EXPECT_EQ(form->margin, form->rowHeight * 2 / 5);
    EXPECT_EQ(form->contentSpec.left, form->margin);
    EXPECT_EQ(form->contentSpec.bottom, -form->margin);
    EXPECT_FALSE(IsWindowVisible(form->hwnd())) << "created hidden";
}

TEST_F(FormTest, IsCentredOverItsOwnerTheMainWindowOrTheScreen)
{
    struct Case {
        const char* name;
        bool withOwner, withMainWindow;
        LONG left, top;
    };
    // The form is 500 x 425; the owner spans 300..900 x 400..1000, the main window 0..240 x 26..346.
    const Case cases[] = {
        { "owner", true, true, 350, 487 },
        { "main window", false, true, -130, -26 },
        { "screen", false, false, -130, -52 },
    };
    HWND mainWindow = PlainWindow({ 0, 26, 240, 346 }, u"main");
    for (const Case& c : cases) {
        owner = c.withOwner ? PlainWindow({ 300, 400, 900, 1000 }) : nullptr;
        QV_SetVariantPtr("core.window.hwnd", c.withMainWindow ? mainWindow : nullptr);
        form = new TestForm(owner);
        RECT rect = WindowRect(form->hwnd());
        EXPECT_EQ(rect.left, c.left) << c.name;
        EXPECT_EQ(rect.top, c.top) << c.name;
        EXPECT_EQ(rect.right - rect.left, 500) << c.name;
        EXPECT_EQ(rect.bottom - rect.top, 425) << c.name;
        DestroyWindow(form->hwnd());
        if (owner)
            DestroyWindow(owner);
        owner = nullptr;
        form = nullptr;
    }
    DestroyWindow(mainWindow);
}

TEST_F(FormTest, AlwaysOnTopSettingKeepsItAbove)
{
    QV_SetSettingLong("Display/AlwaysOnTop", 1);
    form = new TestForm(nullptr);
    EXPECT_TRUE(GetWindowLongW(form->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    owner = PlainWindow({ 0, 0, 240, 320 }, u"later");
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), form->hwnd()) << "still first in z-order";
}

TEST_F(FormTest, ScrollingIsClampedToTheContent)
{
    form = new TestForm(nullptr);
    // A child 1000 px tall in a form of 425: positions run from 0 to 1000 - 425 + 1.
    HWND tall = form->AddChild(Spec(0, 0, 100, 1000), u"STATIC", 0);
    form->layout->Layout(true);
    SCROLLINFO range {};
    range.cbSize = sizeof(range);
    range.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(form->hwnd(), SB_VERT, &range));
    ASSERT_EQ(range.nMax, 1000);
    ASSERT_EQ(range.nPage, 425u);
    struct Case {
        int from, code, to;
    };
    const Case cases[] = {
        { 0, SB_LINEUP, 0 }, { 0, SB_LINEDOWN, 15 }, { 570, SB_LINEDOWN, 576 }, { 576, SB_LINEDOWN, 576 },
        { 100, SB_PAGEUP, 0 }, { 100, SB_PAGEDOWN, 525 }, { 300, SB_PAGEDOWN, 576 }, { 200, SB_THUMBPOSITION, 200 },
        { 200, SB_ENDSCROLL, 200 }, { 10, SB_LINEUP, 0 },
    };
    for (const Case& c : cases) {
        SetScrollPos(form->hwnd(), SB_VERT, c.from, FALSE);
        SendMessageW(form->hwnd(), WM_VSCROLL, MAKELONG(c.code, 0), 0);
        EXPECT_EQ(form->GetScrollPos(), c.to) << c.from << " code " << c.code;
        if (c.code != SB_ENDSCROLL) {
            POINT origin {};
            MapWindowPoints(tall, form->hwnd(), &origin, 1);
            EXPECT_EQ(origin.y, -c.to) << "the content moves with the bar";
        }
    }
}

TEST_F(FormTest, FocusComesBackAfterReactivation)
{
    owner = PlainWindow({ 0, 0, 240, 320 });
    form = new TestForm(owner);
    HWND first = form->AddChild(Spec(10, 10, -10, 30));
    HWND second = form->AddChild(Spec(10, 40, -10, 60));
    form->layout->Layout(true);
    form->Show();
    SetActiveWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
    SetFocus(second);

    SetActiveWindow(owner);
    PlatformTest_RunUntilIdle();
    EXPECT_NE(GetFocus(), second);
    SetActiveWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(GetFocus(), second);

    // Focus on the form goes back to the tab stop that lost it, else to the first.
    SetFocus(form->hwnd());
    EXPECT_EQ(GetFocus(), second);
    SetFocus(nullptr);
    SetFocus(form->hwnd());
    EXPECT_EQ(GetFocus(), first);
}

TEST_F(FormTest, NextControlFollowsTheTabOrder)
{
    form = new TestForm(nullptr);
    HWND first = form->AddChild(Spec(10, 10, -10, 30));
    HWND second = form->AddChild(Spec(10, 40, -10, 60));
    HWND hidden = form->AddChild(Spec(10, 70, -10, 90));
    form->layout->Layout(true);
    form->Show();
    ShowWindow(hidden, SW_HIDE);
    SetFocus(first);
    SendMessageW(form->hwnd(), WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), second);
    SendMessageW(form->hwnd(), WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), second) << "a hidden control is skipped, and there is no wrap past the last";
    SendMessageW(form->hwnd(), WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(GetFocus(), first);
    SendMessageW(form->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(second), 1);
    EXPECT_EQ(GetFocus(), second);
}

TEST_F(FormTest, ThemeChangeRecoloursAndRepaints)
{
    QV_SetVariantString("my_profile/privileges", kPremium);
    form = new TestForm(nullptr);
    HWND moved = form->AddChild(Spec(10, 10, 60, 30), u"STATIC", 0);
    form->layout->Layout(true);
    form->Show();
    PlatformTest_RunUntilIdle();
    RECT rect = WindowRect(form->hwnd());
    POINT inside { std::max<LONG>(rect.left, 0) + 100, std::max<LONG>(rect.top, 0) + 200 };
    EXPECT_EQ(PlatformTest_ScreenPixel(inside.x, inside.y), RGB(255, 255, 255));

    form->layout->Place(moved, Spec(10, 50, 60, 70));
    GetThemeManager()->SelectTheme(ThemeManager::Terminal);

    // No message pumped: the refresh repaints at once.
    EXPECT_EQ(PlatformTest_ScreenPixel(inside.x, inside.y), RGB(0, 0, 0));
    POINT origin {};
    MapWindowPoints(moved, form->hwnd(), &origin, 1);
    EXPECT_EQ(origin.y, 50) << "laid out again";
    HDC dc = GetDC(form->hwnd());
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(form->hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(moved)));
    LOGBRUSH described {};
    ASSERT_TRUE(GetObjectW(brush, sizeof(described), &described));
    EXPECT_EQ(described.lbColor, RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 0));
    ReleaseDC(form->hwnd(), dc);
}

// The screen's pixels over a window.
std::vector<COLORREF> Shown(HWND window)
{
    const RECT rect = WindowRect(window);
    std::vector<COLORREF> pixels;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            pixels.push_back(PlatformTest_ScreenPixel(x, y));
    return pixels;
}

TEST_F(FormTest, ThemeChangeRepaintsEveryOpenControl)
{
    QV_SetVariantString("my_profile/privileges", kPremium);
    form = new TestForm(nullptr);
    MoveWindow(form->hwnd(), 0, 0, 240, 300, FALSE);
    std::vector<std::unique_ptr<Window>> controls;
    HWND parent = form->hwnd();
    controls.push_back(std::make_unique<PushButton>(parent, u"Send"));
    controls.push_back(std::make_unique<CheckBox>(parent, u"Vibrate"));
    controls.push_back(std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, "nickname", false));
    controls.push_back(std::make_unique<ScrollingLabel>(parent, u"At the lake", true));
    auto list = std::make_unique<ListControl>(parent);
    for (const WCHAR* name : { u"Anna", u"Bruno" }) {
        SharedHandle<ListItem> row;
        SharedHandle<ListItem>::Create(row, new TextItem(nullptr, name, u"online"));
        list->GetRows().push_back(row);
    }
    list->Refresh();
    controls.push_back(std::move(list));
    int top = 10;
    for (auto& control : controls) {
        form->layout->Place(control->hwnd(), Spec(10, top, -10, top + 40));
        top += 50;
    }
    form->layout->Layout(true);
    form->Show();
    PlatformTest_RunUntilIdle();
    std::vector<std::vector<COLORREF>> before;
    for (auto& control : controls)
        before.push_back(Shown(control->hwnd()));

    GetThemeManager()->SelectTheme(ThemeManager::Terminal);
    PlatformTest_RunUntilIdle();
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::vector<COLORREF> after = Shown(controls[i]->hwnd());
        ASSERT_EQ(after.size(), before[i].size());
        size_t changed = 0;
        for (size_t p = 0; p < after.size(); ++p)
            changed += after[p] != before[i][p] ? 1 : 0;
        EXPECT_GT(changed, after.size() / 2) << "control " << i << " kept the old theme's look";
    }
    DestroyWindow(form->hwnd());
    form = nullptr;
    PlatformTest_RunUntilIdle();
}

TEST_F(FormTest, ClosingDeletesTheFormAndBringsBackItsOwner)
{
    owner = PlainWindow({ 0, 0, 240, 320 });
    bool deleted = false;
    form = new TestForm(owner, &deleted);
    form->Show();
    ShowWindow(owner, SW_HIDE);
    PostMessageW(form->hwnd(), WM_CLOSE, 0, 0);
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(deleted);
    form = nullptr;
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
}


// A screen with soft keys, as the dialogs build them on their first showing.
class SoftKeyForm : public TestForm {
public:
    SoftKeyForm()
        : TestForm(nullptr)
    {
        RECT area {};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        MoveWindow(hwnd(), area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    }

protected:
    void OnInit() override
    {
        SHMENUBARINFO info {};
        info.cbSize = sizeof(info);
        info.hwndParent = hwnd();
        info.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&info);
        menuBar = SHFindMenuBar(hwnd());
    }
};

TEST_F(FormTest, SoftKeysComeAndGoWithTheForm)
{
    auto* keys = new SoftKeyForm;
    form = keys;
    form->Show();
    SetActiveWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
    HWND bar = SHFindMenuBar(form->hwnd());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ(WindowRect(form->hwnd()).bottom, WindowRect(bar).top) << "the form ends where the soft keys begin";

    owner = PlainWindow({ 0, 0, 240, 320 });
    SetActiveWindow(owner);
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(bar)) << "an inactive form's soft keys give way";
    SetActiveWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
    EXPECT_TRUE(IsWindowVisible(bar));
    form->Hide();
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_FALSE(IsWindowVisible(form->hwnd()));
}

TEST_F(FormTest, BackKeyReachesTheFocusedField)
{
    form = new TestForm(nullptr);
    HWND field = form->AddChild(Spec(10, 10, -10, 30));
    form->layout->Layout(true);
    form->Show();
    SetWindowTextW(field, u"abc");
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 3, 3);
    SendMessageW(form->hwnd(), WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
    WCHAR text[16] = {};
    GetWindowTextW(field, text, 16);
    EXPECT_EQ(std::u16string(text), u"ab");
}

}
