// The EDIT and CAPEDIT controls driven through the input path and their messages.
#include "GdiTextCanvas.h"
#include "UserMessageLog.h"

#include <aygshell.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace user_tests;

namespace {

class ControlsEdit : public testing::Test {
protected:
    void SetUp() override
    {
        PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
        form = windows.create("form", WS_POPUP | WS_VISIBLE, nullptr, { 0, 0, 240, 200 });
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(form))
            DestroyWindow(form);
        PlatformTest_RunUntilIdle();
        platform_test::ResetShell();
    }
    HWND make(LPCWSTR cls, DWORD style, RECT r = { 10, 10, 210, 30 })
    {
        HWND h = CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, form, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        SetFocus(h);
        PlatformTest_RunUntilIdle();
        windows.clear();
        return h;
    }
    // The notification codes the form received from `edit`, in order.
    std::vector<int> notifications(HWND edit) const
    {
        std::vector<int> codes;
        for (const auto& r : windows.of(WM_COMMAND)) {
            if (reinterpret_cast<HWND>(r.lparam) == edit && LOWORD(r.wparam) == 7)
                codes.push_back(HIWORD(r.wparam));
        }
        return codes;
    }
    static std::u16string Text(HWND h)
    {
        WCHAR buffer[256] = { };
        int n = GetWindowTextW(h, buffer, 256);
        return std::u16string(buffer, n);
    }
    static std::pair<int, int> Selection(HWND h)
    {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return { static_cast<int>(start), static_cast<int>(end) };
    }

    TestWindows windows;
    HWND form { nullptr };
};

TEST_F(ControlsEdit, TypingInsertsAtTheCaretAndNotifiesEveryChange)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    PlatformTest_TypeText(u"Hi");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"Hi");
    EXPECT_EQ(Selection(edit), std::make_pair(2, 2));
    EXPECT_EQ(notifications(edit), (std::vector<int> { EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE }));
    windows.clear();

    PlatformTest_KeyPress(VK_LEFT);
    PlatformTest_TypeText(u"o");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"Hoi");
    EXPECT_EQ(Selection(edit), std::make_pair(2, 2));

    PlatformTest_KeyPress(VK_BACK);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"Hi");
    EXPECT_EQ(GetWindowTextLengthW(edit), 2);
}

TEST_F(ControlsEdit, SetTextNotifiesAtOnceAndPutsTheCaretFirst)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"prefilled");
    EXPECT_EQ(notifications(edit), (std::vector<int> { EN_UPDATE, EN_CHANGE })) << "synchronous, inside the call";
    EXPECT_EQ(Selection(edit), std::make_pair(0, 0));
    EXPECT_EQ(Text(edit), u"prefilled");
}

struct KeyCase {
    const char* name;
    std::vector<UINT> keys; // VK_SHIFT down around the next key when given as 0x10
    std::pair<int, int> selection;
};

class ControlsEditKeys : public ControlsEdit, public testing::WithParamInterface<KeyCase> { };

TEST_P(ControlsEditKeys, MoveTheCaretAndSelect)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"hello world");
    SendMessageW(edit, EM_SETSEL, 5, 5);
    bool shift = false;
    for (UINT key : GetParam().keys) {
        if (key == VK_SHIFT) {
            shift = !shift;
            shift ? PlatformTest_KeyDown(VK_SHIFT) : PlatformTest_KeyUp(VK_SHIFT);
            continue;
        }
        PlatformTest_KeyPress(key);
    }
    if (shift)
        PlatformTest_KeyUp(VK_SHIFT);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Selection(edit), GetParam().selection);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsEditKeys, testing::Values(
    KeyCase { "left", { VK_LEFT }, { 4, 4 } },
    KeyCase { "right twice", { VK_RIGHT, VK_RIGHT }, { 7, 7 } },
    KeyCase { "home", { VK_HOME }, { 0, 0 } },
    KeyCase { "end", { VK_END }, { 11, 11 } },
    KeyCase { "shift end selects", { VK_SHIFT, VK_END, VK_SHIFT }, { 5, 11 } },
    KeyCase { "shift left twice", { VK_SHIFT, VK_LEFT, VK_LEFT, VK_SHIFT }, { 3, 5 } },
    KeyCase { "left collapses a selection", { VK_SHIFT, VK_END, VK_SHIFT, VK_LEFT }, { 5, 5 } }),
    [](const auto& info) { std::string n = info.param.name; for (char& c : n) if (!isalnum(c)) c = '_'; return n; });

TEST_F(ControlsEdit, LimitRefusesWhatDoesNotFitAndSaysSo)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
    PlatformTest_TypeText(u"abcd");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"abc");
    std::vector<int> codes = notifications(edit);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), EN_MAXTEXT);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 3) << "the refused key changes nothing";
}

TEST_F(ControlsEdit, ReplaceSelIsUndoable)
{
    HWND edit = make(u"EDIT", ES_MULTILINE | ES_WANTRETURN);
    SetWindowTextW(edit, u"ab");
    SendMessageW(edit, EM_SETSEL, 1, 1);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\r\n"));
    EXPECT_EQ(Text(edit), u"a\r\nb");
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1) << "caret after the break";
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(edit), u"ab");
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"x"));
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
}

TEST_F(ControlsEdit, PasteCopyAndCutGoThroughTheClipboard)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    ASSERT_TRUE(OpenClipboard(form));
    EmptyClipboard();
    std::u16string text = u"two\r\nlines";
    auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * 2));
    std::copy(text.begin(), text.end(), block);
    block[text.size()] = 0;
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();

    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), u"two") << "a single line keeps what precedes the break";
    EXPECT_EQ(notifications(edit), (std::vector<int> { EN_UPDATE, EN_CHANGE }));

    SendMessageW(edit, EM_SETSEL, 0, 2);
    SendMessageW(edit, WM_CUT, 0, 0);
    EXPECT_EQ(Text(edit), u"o");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))), u"tw");
    CloseClipboard();

    HWND read_only = make(u"EDIT", ES_READONLY);
    SendMessageW(read_only, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(read_only), u"");
}

TEST_F(ControlsEdit, CaseAndPasswordStyles)
{
    HWND lower = make(u"EDIT", ES_LOWERCASE | ES_AUTOHSCROLL);
    PlatformTest_TypeText(u"AbC");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(lower), u"abc");
    HWND password = make(u"EDIT", ES_PASSWORD | ES_AUTOHSCROLL);
    PlatformTest_TypeText(u"secret");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(password), u"secret") << "the text is kept, only its display is masked";
    EXPECT_EQ(SendMessageW(password, EM_GETPASSWORDCHAR, 0, 0), u'*');
}

TEST_F(ControlsEdit, MultiLineFieldScrollsToKeepTheCaretVisible)
{
    HWND edit = make(u"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, { 10, 10, 210, 40 });
    for (int i = 0; i < 6; ++i) {
        PlatformTest_TypeText(u"line");
        PlatformTest_KeyPress(VK_RETURN);
    }
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 7);
    int first = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 3) << "the last line is in view";
    SendMessageW(edit, EM_SETSEL, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    PlatformTest_KeyPress(VK_DOWN);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(SendMessageW(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
}

TEST_F(ControlsEdit, MultiLineFieldWrapsWords)
{
    HWND edit = make(u"EDIT", ES_MULTILINE, { 10, 10, 70, 100 });
    SetWindowTextW(edit, u"wrapping words into a narrow field");
    int lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GT(lines, 2);
    // Every soft line starts at a word.
    for (int i = 1; i < lines; ++i) {
        int index = static_cast<int>(SendMessageW(edit, EM_LINEINDEX, i, 0));
        ASSERT_GT(index, 0);
        EXPECT_EQ(Text(edit)[index - 1], u' ') << "line " << i;
    }
}

TEST_F(ControlsEdit, MarginsAndFormattingRectangle)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    LRESULT margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
    EXPECT_EQ(LOWORD(margins), 1);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 5));
    RECT r {};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 200 - 5);
}

TEST_F(ControlsEdit, ColoursComeFromTheParentAndPaintGoesIntoTheGivenDC)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    windows.react("form", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLOREDIT) {
            SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 0));
            return reinterpret_cast<LRESULT>(red);
        }
        if (m == WM_CTLCOLORSTATIC)
            return reinterpret_cast<LRESULT>(blue);
        return std::nullopt;
    });
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"MMMM");
    UpdateWindow(edit);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(windows.of(WM_CTLCOLOREDIT).size() > 0, true);
    EXPECT_EQ(PlatformTest_ScreenPixel(200, 25), RGB(255, 0, 0)) << "background from the parent's brush";
    int yellow = 0;
    for (int x = 11; x < 60; ++x)
        for (int y = 10; y < 30; ++y)
            yellow += PlatformTest_ScreenPixel(x, y) == RGB(255, 255, 0);
    EXPECT_GT(yellow, 5) << "text in the parent's text colour";

    // Read-only asks WM_CTLCOLORSTATIC; painting into a DC handed over in wParam.
    SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
    windows.clear();
    HDC dc = GetDC(edit);
    SendMessageW(edit, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(edit, dc);
    EXPECT_EQ(windows.of(WM_CTLCOLORSTATIC).size(), 1u);
    EXPECT_TRUE(windows.of(WM_CTLCOLOREDIT).empty());
    EXPECT_EQ(PlatformTest_ScreenPixel(200, 25), RGB(0, 0, 255));
    DestroyWindow(form);
    DeleteObject(red);
    DeleteObject(blue);
}

// A field whose text begins right to left reads right to left, so a run of Latin words keeps
// its order to the left of the Hebrew; one that begins left to right reads as before. Compared
// with the same text written by ExtTextOut at the field's formatting rectangle.
TEST_F(ControlsEdit, AFieldReadsInTheDirectionItsTextBegins)
{
    struct Case {
        const char* name;
        std::u16string text;
        UINT reading;
    };
    const Case cases[] = {
        { "hebrew first", u"\u05E9\u05DC\u05D5\u05DD one two", ETO_RTLREADING },
        { "latin first", u"one \u05E9\u05DC\u05D5\u05DD two", 0 },
    };
    HFONT font = make_font(-14);
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL, { 10, 10, 210, 34 });
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetFocus(form); // no caret in the picture
    RECT format {};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowTextW(edit, c.text.c_str());
        TextCanvas field(200, 24, 32, 14);
        SendMessageW(edit, WM_PAINT, reinterpret_cast<WPARAM>(field.dc()), 0);
        auto written = [&](UINT options) {
            TextCanvas reference(200, 24, 32, 14);
            SelectObject(reference.dc(), font);
            ExtTextOutW(reference.dc(), format.left, format.top, options, nullptr, c.text.c_str(),
                        static_cast<UINT>(c.text.size()), nullptr);
            return reference.ink();
        };
        EXPECT_EQ(field.ink(), written(c.reading));
        EXPECT_NE(field.ink(), written(c.reading ^ ETO_RTLREADING)) << "the two readings differ for this text";
    }
    DestroyWindow(edit);
    DeleteObject(font);
}

// The focused field's caret is the thread's caret: hidden and shown again by its owner's count,
// hidden by the parent as the field tells it of the focus, gone with the focus.
TEST_F(ControlsEdit, TheCaretHidesAndShowsByCount)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL, { 10, 10, 210, 34 });
    RECT format {};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // Whether a bar stands at the start of the empty field.
    auto caret_drawn = [&] {
        TextCanvas field(200, 24);
        SendMessageW(edit, WM_PAINT, reinterpret_cast<WPARAM>(field.dc()), 0);
        for (int y = format.top + 2; y < format.top + 9; ++y)
            if (GetPixel(field.dc(), format.left, y) == RGB(255, 255, 255))
                return false;
        return true;
    };
    struct Step {
        const char* name;
        std::function<BOOL()> action;
        BOOL answer;
        bool shown;
    };
    HWND other = windows.create("other", WS_CHILD | WS_VISIBLE, form, { 0, 100, 50, 120 });
    bool hide_on_focus = false;
    windows.react("form", [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_COMMAND && HIWORD(w) == EN_SETFOCUS && hide_on_focus)
            HideCaret(reinterpret_cast<HWND>(l));
        return std::nullopt;
    });
    const std::vector<Step> steps {
        { "focused", [] { return TRUE; }, TRUE, true },
        { "hidden", [&] { return HideCaret(edit); }, TRUE, false },
        { "hidden twice", [&] { return HideCaret(nullptr); }, TRUE, false },
        { "shown once of two", [&] { return ShowCaret(edit); }, TRUE, false },
        { "shown again", [&] { return ShowCaret(edit); }, TRUE, true },
        { "another window owns no caret", [&] { return HideCaret(other); }, FALSE, true },
        { "not shown beyond", [&] { return ShowCaret(edit); }, FALSE, true },
        { "focus gone", [&] { SetFocus(form); return ShowCaret(edit); }, FALSE, false },
        { "hidden by the parent as it hears of the focus",
          [&] {
              hide_on_focus = true;
              SetFocus(edit);
              return TRUE;
          },
          TRUE, false },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.action(), step.answer);
        EXPECT_EQ(caret_drawn(), step.shown);
    }
    DestroyWindow(edit);
}

TEST_F(ControlsEdit, DoubleTapSelectsAWord)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"one two three");
    // A point inside "two": measure where it lies.
    LRESULT pos = SendMessageW(edit, EM_POSFROMCHAR, 5, 0);
    POINT p { static_cast<short>(LOWORD(pos)) + 1, static_cast<short>(HIWORD(pos)) + 3 };
    ClientToScreen(edit, &p);
    PlatformTest_Tap(p.x, p.y);
    PlatformTest_Tap(p.x, p.y);
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Selection(edit), std::make_pair(4, 7));
}

TEST_F(ControlsEdit, BackHotKeyDeletesTheCharacterBeforeTheCaret)
{
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"abc");
    SendMessageW(edit, EM_SETSEL, 3, 3);
    SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
    EXPECT_EQ(Text(edit), u"ab");
    SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(MOD_KEYUP, VK_TBACK));
    EXPECT_EQ(Text(edit), u"ab") << "the release deletes nothing";
}

TEST_F(ControlsEdit, DialogCodesOfSingleAndMultiLineFields)
{
    HWND single = make(u"EDIT", ES_AUTOHSCROLL);
    HWND multi = make(u"EDIT", ES_MULTILINE);
    EXPECT_EQ(SendMessageW(single, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    EXPECT_EQ(SendMessageW(multi, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS);
}

TEST_F(ControlsEdit, CapEditCapitalisesSentenceStarts)
{
    HWND edit = make(u"CAPEDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    PlatformTest_TypeText(u"hello there. how are you? fine");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"Hello there. How are you? Fine");
    SetWindowTextW(edit, u"");
    SendMessageW(edit, CEM_UPCASEALLWORDS, 1, 0);
    PlatformTest_TypeText(u"new york");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"New York");
    SetWindowTextW(edit, u"");
    SendMessageW(edit, CEM_ENABLEUPCASE, 0, 0);
    PlatformTest_TypeText(u"plain");
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Text(edit), u"plain");
}

}
