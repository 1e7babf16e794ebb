#include "ControlFixture.h"
#include "TestForm.h"

#include <toolkit/HtmlViewHost.h>

#include <htmlctrl.h>

#include <string>
#include <vector>

namespace {

class HtmlViewHostTest : public ControlTest {
protected:
    // A page taller than any view, so a viewer that took the arrows would scroll.
    static void Fill(const HtmlViewHost& view)
    {
        std::u16string html;
        for (int i = 0; i < 60; ++i)
            html += u"<p>Line of the page</p>";
        SendMessageW(view.viewer(), DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(html.c_str()));
        SendMessageW(view.viewer(), DTM_ENDOFSOURCE, 0, 0);
    }
};

TEST_F(HtmlViewHostTest, TheViewerFillsTheHostAndLeavesItTheFocus)
{
    HtmlViewHost view(host.hwnd());
    EXPECT_TRUE(IsWindowVisible(view.hwnd()));
    EXPECT_EQ(GetParent(view.viewer()), view.hwnd());
    EXPECT_FALSE(IsWindowEnabled(view.viewer()));
    MoveWindow(view.hwnd(), 10, 20, 200, 150, TRUE);
    RECT viewer {};
    GetWindowRect(view.viewer(), &viewer);
    POINT origin = OnScreen(view.hwnd(), 0, 0);
    EXPECT_EQ(viewer.left, origin.x);
    EXPECT_EQ(viewer.top, origin.y);
    EXPECT_EQ(viewer.right - viewer.left, 200);
    EXPECT_EQ(viewer.bottom - viewer.top, 150);

    Tap(view.hwnd(), 50, 50);
    SetFocus(view.hwnd());
    EXPECT_EQ(GetFocus(), view.hwnd());
}

TEST_F(HtmlViewHostTest, KeysThatMoveTheFocusGoToTheParent)
{
    HtmlViewHost view(host.hwnd());
    MoveWindow(view.hwnd(), 0, 0, 200, 100, TRUE);
    Fill(view);
    SetFocus(view.hwnd());
    struct Case {
        std::vector<UINT> held;
        UINT key;
        std::vector<WPARAM> moves;
        std::vector<std::string> handedUp;
    };
    const Case cases[] = {
        { {}, VK_DOWN, { 0 }, {} },
        { {}, VK_UP, { 1 }, {} },
        { {}, VK_TAB, { 0 }, {} },
        { { VK_SHIFT }, VK_TAB, { 1 }, {} },
        { { VK_CONTROL }, VK_TAB, {}, { std::to_string(VK_TAB) } },
        { {}, VK_LEFT, {}, {} },
        { {}, VK_RIGHT, {}, {} },
    };
    for (const Case& c : cases) {
        host.focusMoves.clear();
        host.keys.clear();
        PressWith(c.held, c.key);
        EXPECT_EQ(host.focusMoves, c.moves) << c.key;
        EXPECT_EQ(host.keys, c.handedUp) << c.key;
        EXPECT_EQ(GetFocus(), view.hwnd()) << c.key;
    }
}

TEST_F(HtmlViewHostTest, UpAndDownOnAFormMoveToTheNeighbouringFields)
{
    auto* form = new TestForm(nullptr);
    HWND above = form->AddChild(Spec(10, 10, -10, 30));
    auto* view = new HtmlViewHost(form->hwnd());
    form->layout->Place(view->hwnd(), Spec(10, 40, -10, 140));
    HWND below = form->AddChild(Spec(10, 150, -10, 170));
    form->layout->Layout(true);
    form->Show();
    SetActiveWindow(form->hwnd());
    Fill(*view);
    PlatformTest_RunUntilIdle();

    SetFocus(view->hwnd());
    Press(VK_DOWN);
    EXPECT_EQ(GetFocus(), below);
    SetFocus(view->hwnd());
    Press(VK_UP);
    EXPECT_EQ(GetFocus(), above);
    SetFocus(above);
    SendMessageW(form->hwnd(), WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), view->hwnd()) << "the host is a tab stop of the form";
    delete view;
    DestroyWindow(form->hwnd());
    PlatformTest_RunUntilIdle();
}

}
