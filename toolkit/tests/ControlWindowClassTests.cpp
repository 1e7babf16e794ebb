#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The modules sit beside the test program, which the platform searches like the program folder.
std::u16string NameFrom(LPCWSTR file)
{
    HMODULE module = LoadLibraryW(file);
    if (!module)
        return {};
    using NameProc = LPCWSTR (*)();
    auto proc = reinterpret_cast<NameProc>(GetProcAddress(module, "ToolkitModuleClassName"));
    return proc ? std::u16string(proc()) : std::u16string();
}

TEST(ControlWindowClassTest, EachModuleRegistersItsOwnClass)
{
    std::u16string own = GetControlWindowClass().Name();
    std::u16string first = NameFrom(u"toolkitmodule_a.dll");
    std::u16string second = NameFrom(u"toolkitmodule_b.dll");
    for (const std::u16string& name : { own, first, second }) {
        EXPECT_EQ(name.rfind(u"QV_CTRL_", 0), 0u);
        WNDCLASSW registered {};
        EXPECT_TRUE(GetClassInfoW(nullptr, name.c_str(), &registered));
        EXPECT_EQ(registered.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    }
    EXPECT_NE(own, first);
    EXPECT_NE(own, second);
    EXPECT_NE(first, second);
    // One class per module, however often it is asked for.
    EXPECT_EQ(&GetControlWindowClass(), &GetControlWindowClass());
}

struct ScrollCase {
    const char* what;
    RECT child;
    int expected;
};

// A parent showing 0..100 of a 0..299 range (page 100), scrolled to 50.
TEST(FocusScrolling, BringsTheChildIntoView)
{
    const RECT parent { 0, 0, 100, 100 };
    SCROLLINFO scroll { sizeof(SCROLLINFO), SIF_ALL, 0, 299, 100, 50, 0 };
    const ScrollCase cases[] = {
        { "inside", { 0, 10, 50, 90 }, 50 },
        { "below: bottom edges meet", { 0, 90, 50, 130 }, 80 },
        { "above: top edges meet", { 0, -20, 50, 30 }, 30 },
        { "above and below: top wins", { 0, -10, 50, 120 }, 40 },
        { "far below: clamped to max - page + 1", { 0, 400, 50, 500 }, 200 },
        { "far above: clamped to the minimum", { 0, -300, 50, -200 }, 0 },
    };
    for (const ScrollCase& c : cases)
        EXPECT_EQ(FocusScrollPosition(c.child, parent, scroll), c.expected) << c.what;
}

class ScrollingParent : public Window {
public:
    ScrollingParent()
        : Window(GetControlWindowClass().Name(), u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100, nullptr,
                 nullptr)
    {
    }
    int lastCode { -1 };
    int lastPosition { -1 };

protected:
    LRESULT OnVScroll(HWND, HWND, int code, int position) override
    {
        lastCode = code;
        lastPosition = position;
        return 0;
    }
};

TEST(FocusScrolling, FocusedChildScrollsItsParent)
{
    ScrollingParent parent;
    SCROLLINFO range { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 100, 0, 0 };
    SetScrollInfo(parent.hwnd(), SB_VERT, &range, TRUE);
    Window child(GetControlWindowClass().Name(), u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 150, 50, 30,
                 parent.hwnd(), nullptr);
    RECT view {};
    RECT placed {};
    GetWindowRect(parent.hwnd(), &view);
    GetWindowRect(child.hwnd(), &placed);
    SetFocus(child.hwnd());
    int expected = placed.bottom - view.bottom;
    EXPECT_EQ(parent.lastCode, SB_THUMBPOSITION);
    EXPECT_EQ(parent.lastPosition, expected);
    EXPECT_EQ(parent.GetScrollPos(), expected);
}

}
