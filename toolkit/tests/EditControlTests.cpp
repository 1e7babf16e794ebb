#include "ControlFixture.h"
#include "Gallery.h"

#include <toolkit/CheckBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/StaticLabel.h>
#include <toolkit/FontCache.h>

#include <api/Events.h>

#include <memory>
#include <string>

namespace {

class EditTest : public ControlTest {
protected:
    EditTest()
    {
        MoveWindow(edit.hwnd(), 10, 10, 200, 24, TRUE);
        MoveWindow(multi.hwnd(), 10, 50, 200, 60, TRUE);
        PlatformTest_RunUntilIdle();
    }

    static void Type(const WCHAR* text)
    {
        PlatformTest_TypeText(text);
        PlatformTest_RunUntilIdle();
    }
    static std::u16string Text(HWND window)
    {
        WCHAR text[256] {};
        GetWindowTextW(window, text, 256);
        return text;
    }
    // Whether the field shows ink of the cue text's colour: its blue-tinted grey, never the black
    // of typed text or its grey edges.
    bool ShowsCue(HWND window)
    {
        UpdateWindow(window);
        PlatformTest_RunUntilIdle();
        RECT client {};
        GetClientRect(window, &client);
        for (int y = 2; y < client.bottom - 2; ++y)
            for (int x = 3; x < 80; ++x) {
                COLORREF c = Pixel(window, x, y);
                if (GetBValue(c) > GetRValue(c))
                    return true;
            }
        return false;
    }

    EditControl edit { host.hwnd(), ES_AUTOHSCROLL, "name", false };
    EditControl multi { host.hwnd(), ES_MULTILINE | ES_WANTRETURN, nullptr, false };
};

TEST_F(EditTest, CueShowsOnlyWhileEmptyAndUnfocused)
{
    EXPECT_EQ(edit.CueText(), u"<name>");
    SetFocus(multi.hwnd());
    EXPECT_TRUE(ShowsCue(edit.hwnd()));
    SetFocus(edit.hwnd());
    EXPECT_FALSE(ShowsCue(edit.hwnd()));
    Type(u"a");
    SetFocus(multi.hwnd());
    EXPECT_FALSE(ShowsCue(edit.hwnd()));
    SetWindowTextW(edit.hwnd(), u"");
    EXPECT_TRUE(ShowsCue(edit.hwnd()));
    edit.SetCueText("");
    EXPECT_FALSE(ShowsCue(edit.hwnd()));
}

TEST_F(EditTest, ArrowsAtTheTextsEndsMoveTheFocus)
{
    SetWindowTextW(edit.hwnd(), u"ab");
    SetFocus(edit.hwnd());
    SendMessageW(edit.hwnd(), EM_SETSEL, 1, 1);
    Press(VK_LEFT); // to 0
    EXPECT_TRUE(host.focusMoves.empty());
    Press(VK_LEFT);
    EXPECT_EQ(host.focusMoves, std::vector<WPARAM> { 1 });
    host.focusMoves.clear();
    SendMessageW(edit.hwnd(), EM_SETSEL, 2, 2);
    Press(VK_RIGHT);
    Press(VK_DOWN); // a single-line field always leaves downwards
    Press(VK_UP);
    EXPECT_EQ(host.focusMoves, (std::vector<WPARAM> { 0, 0, 1 }));

    host.focusMoves.clear();
    SetWindowTextW(multi.hwnd(), u"one\r\ntwo");
    SetFocus(multi.hwnd());
    SendMessageW(multi.hwnd(), EM_SETSEL, 8, 8); // end of the second line
    Press(VK_UP);
    EXPECT_TRUE(host.focusMoves.empty());
    Press(VK_UP);
    EXPECT_EQ(host.focusMoves, std::vector<WPARAM> { 1 });
}

TEST_F(EditTest, ControlAndPrivateCharactersAreKeptOut)
{
    SetWindowTextW(edit.hwnd(), u"a\u0001b");
    EXPECT_EQ(Text(edit.hwnd()), u"a b");

    const std::u16string pasted = u"x\u0001y";
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    EmptyClipboard();
    HLOCAL block = LocalAlloc(LMEM_ZEROINIT, (pasted.size() + 1) * sizeof(WCHAR));
    std::copy(pasted.begin(), pasted.end(), static_cast<WCHAR*>(LocalLock(block)));
    LocalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    SetWindowTextW(edit.hwnd(), u"");
    SetFocus(edit.hwnd());
    SendMessageW(edit.hwnd(), WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit.hwnd()), u"x y");
    ASSERT_TRUE(OpenClipboard(host.hwnd()));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))), u"x y");
    CloseClipboard();

    SendMessageW(edit.hwnd(), WM_CHAR, 0xE001, 1);
    SendMessageW(edit.hwnd(), WM_CHAR, u'\t', 1);
    SendMessageW(edit.hwnd(), WM_CHAR, u'z', 1);
    EXPECT_EQ(Text(edit.hwnd()), u"x yz");

    edit.AllowSpecialCharacters(true);
    SendMessageW(edit.hwnd(), WM_CHAR, 0xE001, 1);
    EXPECT_EQ(Text(edit.hwnd()), u"x yz\uE001");
}

TEST_F(EditTest, ShiftEnterBreaksTheLineAndEnterAloneDoesNot)
{
    SetFocus(multi.hwnd());
    Type(u"ab");
    Press(VK_RETURN);
    EXPECT_EQ(Text(multi.hwnd()), u"ab");
    PlatformTest_KeyDown(VK_SHIFT);
    Press(VK_RETURN);
    PlatformTest_KeyUp(VK_SHIFT);
    Type(u"c");
    EXPECT_EQ(Text(multi.hwnd()), u"ab\r\nc");
    EXPECT_EQ(SendMessageW(multi.hwnd(), EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, MarginsOfAtLeastThreePixelsOutliveAFontChange)
{
    // The native field starts with one pixel on each side.
    for (int round = 0; round < 2; ++round) {
        const LRESULT margins = SendMessageW(edit.hwnd(), EM_GETMARGINS, 0, 0);
        EXPECT_EQ(LOWORD(margins), 3) << round;
        EXPECT_EQ(HIWORD(margins), 3) << round;
        QV_EventRaise(kEventGuiRefresh, nullptr);
    }
}

TEST_F(EditTest, CapEditIsMultiLineWithoutBorder)
{
    std::unique_ptr<EditControl> capEdit(EditControl::ConstructCapEdit(host.hwnd(), "message"));
    EXPECT_TRUE(GetWindowLongW(capEdit->hwnd(), GWL_STYLE) & ES_MULTILINE);
    EXPECT_EQ(capEdit->CueText(), u"<message>");
    const LRESULT margins = SendMessageW(capEdit->hwnd(), EM_GETMARGINS, 0, 0);
    EXPECT_GE(LOWORD(margins), 3);
}

// What a page reads from its fields: the whole text, or its first `limit` characters, and nothing
// for a field the page does not show.
TEST_F(EditTest, WindowTextKeepsAtMostTheLimit)
{
    struct Case {
        const char16_t* text;
        size_t limit;
        std::u16string expected;
    };
    const Case cases[] = {
        { u"", 8, u"" },
        { u"abc", 8, u"abc" },
        { u"abcdef", 6, u"abcdef" },
        { u"abcdef", 4, u"abcd" },
        { u"abc", 0, u"" },
        { u"d\u00e9j\u00e0 \u4e2d", 4, u"d\u00e9j\u00e0" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SetWindowTextW(edit.hwnd(), cases[i].text);
        EXPECT_EQ(WindowText(&edit, cases[i].limit), cases[i].expected) << "case " << i;
    }
    EXPECT_EQ(WindowText(nullptr, 8), u"");
}

// The edit fields of a sign-in screen: an empty one showing its cue, a filled one, a password, a
// multi-line status message and the keypad's capitalising editor. The check box below them takes
// the focus, so the input panel stays down.
Form* MakeEditScreen(HWND& focus)
{
    auto* screen = new StackedScreen;
    HWND parent = screen->hwnd();
    screen->Add(std::make_unique<StaticLabel>(parent, u"E-mail address"));
    screen->Add(std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, "e-mail address", false));
    screen->Add(std::make_unique<StaticLabel>(parent, u"Nickname"));
    SetWindowTextW(screen->Add(std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, "nickname", false))->hwnd(),
                   u"Anna");
    SetWindowTextW(screen->Add(std::make_unique<EditControl>(parent, ES_AUTOHSCROLL | ES_PASSWORD, "password",
                                                             false))->hwnd(),
                   u"secret");
    SetWindowTextW(screen->Add(std::make_unique<EditControl>(parent, ES_MULTILINE | ES_WANTRETURN, "status", false),
                               2)->hwnd(),
                   u"At the lake until six,\r\nthen home");
    screen->Add(std::unique_ptr<EditControl>(EditControl::ConstructCapEdit(parent, "message")), 2);
    focus = screen->Add(std::make_unique<CheckBox>(parent, u"Remember password"))->hwnd();
    return screen;
}

const bool kEditScreen = AddGalleryScreen({ "edits", MakeEditScreen,
                                            [](const Theme& theme) { return theme.WindowBackground; } });

}
