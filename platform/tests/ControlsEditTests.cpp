// The EDIT and CAPEDIT controls driven through the input path and their messages.
#include "GdiTextCanvas.h"
#include "UserMessageLog.h"

#include <aygshell.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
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
    HWND edit = make(u"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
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


// A password is never handed out: cut and copy leave its field and the clipboard alone, by key
// or by message; an ordinary field cuts and copies.
TEST_F(ControlsEdit, APasswordIsNeitherCutNorCopied)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> action;
        std::u16string text;
        std::u16string clipboard;
    };
    auto key_with = [](UINT modifier, UINT key) {
        return [=](HWND) {
            PlatformTest_KeyDown(modifier);
            PlatformTest_KeyPress(key);
            PlatformTest_KeyUp(modifier);
            PlatformTest_RunUntilIdle();
        };
    };
    auto message = [](UINT m, WPARAM w) { return [=](HWND edit) { SendMessageW(edit, m, w, 0); }; };
    const Case cases[] = {
        { "password ctrl x", ES_PASSWORD, message(WM_CHAR, 24), u"secret", u"before" },
        { "password shift delete", ES_PASSWORD, key_with(VK_SHIFT, VK_DELETE), u"secret", u"before" },
        { "password cut", ES_PASSWORD, message(WM_CUT, 0), u"secret", u"before" },
        { "password ctrl c", ES_PASSWORD, message(WM_CHAR, 3), u"secret", u"before" },
        { "password ctrl insert", ES_PASSWORD, key_with(VK_CONTROL, VK_INSERT), u"secret", u"before" },
        { "password copy", ES_PASSWORD, message(WM_COPY, 0), u"secret", u"before" },
        { "plain ctrl x", 0, message(WM_CHAR, 24), u"", u"secret" },
        { "plain shift delete", 0, key_with(VK_SHIFT, VK_DELETE), u"", u"secret" },
        { "plain copy", 0, message(WM_COPY, 0), u"secret", u"secret" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(form));
        EmptyClipboard();
        auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, 7 * sizeof(WCHAR)));
        std::copy_n(u"before", 7, block);
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
        HWND edit = make(u"EDIT", ES_AUTOHSCROLL | c.style);
        SetWindowTextW(edit, u"secret");
        SendMessageW(edit, EM_SETSEL, 0, -1);
        c.action(edit);
        EXPECT_EQ(Text(edit), c.text);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GetClipboardData(CF_UNICODETEXT))), c.clipboard);
        CloseClipboard();
        DestroyWindow(edit);
    }
}

// The height of a line of the system font, as the field lays its text out.
int SystemLineHeight(HWND window)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return tm.tmHeight;
}

// A tap puts the caret before the character under it, whichever half of it the stylus hits,
// for the stylus and for EM_CHARFROMPOS alike; past the text, at its end.
TEST_F(ControlsEdit, ATapPutsTheCaretBeforeTheCharacterUnderIt)
{
    struct Case {
        const char* name;
        int character;
        int eighths; // where across the character, in eighths of its width
        int caret;
    };
    const Case cases[] = {
        { "left edge of the second", 1, 1, 1 },
        { "left half of the second", 1, 3, 1 },
        { "right half of the second", 1, 5, 1 },
        { "right edge of the second", 1, 7, 1 },
        { "right half of the first", 0, 6, 0 },
        { "right half of the last", 3, 6, 3 },
        { "past the text", 3, 12, 4 },
    };
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"MMMM");
    auto x_of = [&](int index) { return static_cast<int>(static_cast<short>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, index, 0)))); };
    int width = x_of(1) - x_of(0);
    ASSERT_GE(width, 8) << "a character wide enough to tap in eighths";
    int y = static_cast<short>(HIWORD(SendMessageW(edit, EM_POSFROMCHAR, 1, 0))) + SystemLineHeight(edit) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int x = x_of(c.character) + width * c.eighths / 8;
        EXPECT_EQ(LOWORD(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(x, y))), c.caret);
        SendMessageW(edit, EM_SETSEL, 0, 0);
        POINT p { x, y };
        ClientToScreen(edit, &p);
        PlatformTest_Tap(p.x, p.y);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(Selection(edit), std::make_pair(c.caret, c.caret));
        PlatformTest_Tap(5, 150); // on the form, so the next tap on the field is no double tap
        PlatformTest_RunUntilIdle();
    }
}

// EM_POSFROMCHAR answers -1 beyond the last character: on one line that is the text's end
// itself, on several lines the end still has a place for the caret.
TEST_F(ControlsEdit, PositionOfACharacterEndsWithTheText)
{
    struct Case {
        const char* name;
        DWORD style;
        int index;
        bool found;
    };
    const Case cases[] = {
        { "single first", ES_AUTOHSCROLL, 0, true },
        { "single last", ES_AUTOHSCROLL, 2, true },
        { "single at the end", ES_AUTOHSCROLL, 3, false },
        { "single beyond", ES_AUTOHSCROLL, 4, false },
        { "multi at the end", ES_MULTILINE, 3, true },
        { "multi beyond", ES_MULTILINE, 4, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style);
        SetWindowTextW(edit, u"abc");
        EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, c.index, 0) != -1, c.found);
        DestroyWindow(edit);
    }
}

// The formatting rectangle: one line of text at the top of a single-line field, inside its
// border; the whole client area of a field of several lines; inset by the margins either way.
TEST_F(ControlsEdit, TheFormattingRectangleOfOneLineIsOneLineTall)
{
    struct Case {
        const char* name;
        DWORD style;
        RECT expected; // `line` stands for the line height in `bottom`
    };
    const int line = -1;
    const Case cases[] = {
        { "single", ES_AUTOHSCROLL, { 1, 0, 199, line } },
        { "single with a border", ES_AUTOHSCROLL | WS_BORDER, { 2, 1, 196, line } },
        { "multi", ES_MULTILINE, { 1, 0, 199, 40 } },
        { "multi with a border", ES_MULTILINE | WS_BORDER, { 1, 0, 197, 38 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style, { 10, 10, 210, 50 });
        RECT expected = c.expected;
        if (expected.bottom == line)
            expected.bottom = expected.top + SystemLineHeight(edit);
        RECT r {};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
                  std::make_tuple(expected.left, expected.top, expected.right, expected.bottom));
        DestroyWindow(edit);
    }
}

// A field that is not a child tells its owner of changes, as a child tells its parent.
TEST_F(ControlsEdit, AFieldThatIsNoChildNotifiesItsOwner)
{
    HWND owner = windows.create("owner", WS_POPUP, nullptr, { 0, 0, 100, 100 });
    for (DWORD kind : { DWORD { WS_POPUP }, DWORD { WS_OVERLAPPED } }) {
        SCOPED_TRACE(kind == WS_POPUP ? "popup" : "overlapped");
        HWND edit = CreateWindowExW(0, u"EDIT", u"", kind | ES_AUTOHSCROLL, 0, 0, 200, 24, owner, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, EM_LIMITTEXT, 1, 0);
        windows.clear();
        SendMessageW(edit, WM_CHAR, 'a', 1);
        SendMessageW(edit, WM_CHAR, 'b', 1);
        std::vector<int> codes;
        for (const auto& r : windows.of(WM_COMMAND))
            if (reinterpret_cast<HWND>(r.lparam) == edit)
                codes.push_back(HIWORD(r.wparam));
        EXPECT_EQ(codes, (std::vector<int> { EN_UPDATE, EN_CHANGE, EN_MAXTEXT }));
        DestroyWindow(edit);
    }
}

// Without automatic scrolling the field takes what it has room for: one line as wide as the
// field, several lines as many as it shows. The rest is cut off and EN_MAXTEXT says so; text
// set by the program is kept whole.
TEST_F(ControlsEdit, WithoutAutomaticScrollingInsertedTextIsCutToFit)
{
    struct Case {
        const char* name;
        DWORD style;
        int height_in_lines;
        std::function<void(HWND)> insert;
        bool cut;
    };
    const std::u16string typed = u"a long line of typed words that will never fit";
    auto type = [&](HWND) { PlatformTest_TypeText(typed.c_str()); PlatformTest_RunUntilIdle(); };
    auto replace = [&](HWND edit) { SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str())); };
    auto paste = [&](HWND edit) {
        ASSERT_TRUE(OpenClipboard(form));
        EmptyClipboard();
        auto* block = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (typed.size() + 1) * sizeof(WCHAR)));
        std::copy_n(typed.c_str(), typed.size() + 1, block);
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
        SendMessageW(edit, WM_PASTE, 0, 0);
    };
    auto lines = [&](HWND) {
        for (int i = 0; i < 4; ++i) {
            PlatformTest_TypeText(u"line");
            PlatformTest_KeyPress(VK_RETURN);
        }
        PlatformTest_RunUntilIdle();
    };
    const Case cases[] = {
        { "typed on one line", 0, 1, type, true },
        { "replaced on one line", 0, 1, replace, true },
        { "pasted on one line", 0, 1, paste, true },
        { "typed on one scrolling line", ES_AUTOHSCROLL, 1, type, false },
        { "lines in a field of two", ES_MULTILINE | ES_WANTRETURN, 2, lines, true },
        { "lines in a scrolling field of two", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 2, lines, false },
        { "wrapped words in a field of two", ES_MULTILINE, 2, type, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND probe = make(u"EDIT", 0);
        int line = SystemLineHeight(probe);
        DestroyWindow(probe);
        HWND edit = make(u"EDIT", c.style, { 10, 10, 110, 10 + line * c.height_in_lines + line / 2 });
        c.insert(edit);
        std::u16string text = Text(edit);
        std::vector<int> codes = notifications(edit);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT) > 0, c.cut);
        RECT format {};
        SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        if (!(c.style & ES_MULTILINE)) {
            HDC dc = GetDC(edit);
            HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
            auto width = [&](std::u16string_view t) {
                SIZE size {};
                GetTextExtentPoint32W(dc, t.data(), static_cast<int>(t.size()), &size);
                return static_cast<int>(size.cx);
            };
            if (c.cut) {
                ASSERT_LT(text.size(), typed.size());
                EXPECT_EQ(typed.substr(0, text.size()), text);
                EXPECT_LE(width(text), format.right - format.left) << "what was kept fits";
                EXPECT_GT(width(typed.substr(0, text.size() + 1)), format.right - format.left) << "one more would not";
            } else {
                EXPECT_EQ(text, typed);
            }
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
        } else {
            int count = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
            if (c.cut)
                EXPECT_EQ(count, c.height_in_lines) << "as many lines as the field shows";
            else
                EXPECT_GT(count, c.height_in_lines);
        }
        SetWindowTextW(edit, typed.c_str());
        EXPECT_EQ(Text(edit), typed) << "the program's own text is kept whole";
        DestroyWindow(edit);
    }
}

// Text set by the program: a single line reports the update and the change, a field of several
// lines only the update.
TEST_F(ControlsEdit, SetTextNotifiesAsTheFieldKindDoes)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<int> codes;
    };
    const Case cases[] = {
        { "single", ES_AUTOHSCROLL, { EN_UPDATE, EN_CHANGE } },
        { "multi", ES_MULTILINE | ES_AUTOVSCROLL, { EN_UPDATE } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style);
        EXPECT_EQ(SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text")), TRUE);
        EXPECT_EQ(notifications(edit), c.codes);
        DestroyWindow(edit);
    }
}

// The phone's limits: 30,000 characters in a new field; EM_LIMITTEXT(0) gives 32,766 on one
// line and 65,535 on several; one line never takes more than 32,766, several up to 0x7FFFFFFE.
TEST_F(ControlsEdit, TextLimitsAreThePhones)
{
    struct Case {
        const char* name;
        DWORD style;
        std::optional<WPARAM> limit;
        LRESULT expected;
    };
    const Case cases[] = {
        { "single new", ES_AUTOHSCROLL, std::nullopt, 30000 },
        { "multi new", ES_MULTILINE, std::nullopt, 30000 },
        { "single zero", ES_AUTOHSCROLL, 0, 0x7FFE },
        { "multi zero", ES_MULTILINE, 0, 0xFFFF },
        { "single small", ES_AUTOHSCROLL, 5, 5 },
        { "single large", ES_AUTOHSCROLL, 100000, 0x7FFE },
        { "multi large", ES_MULTILINE, 100000, 100000 },
        { "single minus one", ES_AUTOHSCROLL, static_cast<WPARAM>(-1), 0x7FFE },
        { "multi minus one", ES_MULTILINE, static_cast<WPARAM>(-1), 0x7FFFFFFE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style);
        if (c.limit)
            SendMessageW(edit, EM_SETLIMITTEXT, *c.limit, 0);
        EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), c.expected);
        DestroyWindow(edit);
    }
}

// WM_CHAR answers 0, the answer of a window that processed it, whatever the character did.
TEST_F(ControlsEdit, CharactersAnswerZero)
{
    struct Case {
        const char* name;
        DWORD style;
        WPARAM character;
    };
    const Case cases[] = {
        { "letter", ES_AUTOHSCROLL, 'a' },
        { "backspace", ES_AUTOHSCROLL, VK_BACK },
        { "select all", ES_AUTOHSCROLL, 1 },
        { "refused digit only", ES_AUTOHSCROLL | ES_NUMBER, 'x' },
        { "read-only", ES_AUTOHSCROLL | ES_READONLY, 'a' },
        { "return in one line", ES_AUTOHSCROLL, '\r' },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style);
        EXPECT_EQ(SendMessageW(edit, WM_CHAR, c.character, 1), 0);
        DestroyWindow(edit);
    }
}

// The phone sends WM_DESTROY last: the text stays readable through it, by a procedure in front
// of the field's, before and after the field's own procedure has seen it.
TEST_F(ControlsEdit, TheTextStaysReadableThroughDestruction)
{
    static WNDPROC native = nullptr;
    static std::vector<std::u16string> read;
    read.clear();
    auto read_text = [](HWND hwnd) {
        WCHAR buffer[32] {};
        LRESULT n = CallWindowProcW(native, hwnd, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
        read.emplace_back(buffer, static_cast<size_t>(n));
    };
    static void (*reader)(HWND) = nullptr;
    reader = read_text;
    HWND edit = make(u"EDIT", ES_AUTOHSCROLL);
    SetWindowTextW(edit, u"kept");
    native = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_DESTROY)
            return CallWindowProcW(native, h, m, w, l);
        reader(h);
        LRESULT result = CallWindowProcW(native, h, m, w, l);
        reader(h);
        return result;
    }));
    DestroyWindow(edit);
    EXPECT_EQ(read, (std::vector<std::u16string> { u"kept", u"kept" }));
}

// EM_SCROLL scrolls a field of several lines by a line or a page and says by how many; it
// answers 0 where nothing can scroll and for any other command.
TEST_F(ControlsEdit, ScrollAnswersZeroWhereNothingScrolls)
{
    struct Case {
        const char* name;
        DWORD style;
        int lines;
        WPARAM command;
        LRESULT expected;
        int first_line;
    };
    const Case cases[] = {
        { "one line", ES_AUTOHSCROLL, 1, SB_LINEDOWN, 0, 0 },
        { "text that fits", ES_MULTILINE, 2, SB_LINEDOWN, 0, 0 },
        { "a line down", ES_MULTILINE, 8, SB_LINEDOWN, MAKELRESULT(1, TRUE), 1 },
        { "a line up at the top", ES_MULTILINE, 8, SB_LINEUP, MAKELRESULT(0xFFFF, TRUE), 0 },
        { "to the top is no command of it", ES_MULTILINE, 8, SB_TOP, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND probe = make(u"EDIT", 0);
        int line = SystemLineHeight(probe);
        DestroyWindow(probe);
        HWND edit = make(u"EDIT", c.style, { 10, 10, 210, 10 + 3 * line });
        std::u16string text = u"0";
        for (int i = 1; i < c.lines; ++i)
            text += u"\r\n" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        SetWindowTextW(edit, text.c_str());
        EXPECT_EQ(SendMessageW(edit, EM_SCROLL, c.command, 0), c.expected);
        EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), c.first_line);
        DestroyWindow(edit);
    }
}

// EM_GETLINE copies the line asked for; a single line ignores the number.
TEST_F(ControlsEdit, GetLineOfASingleLineIgnoresTheNumber)
{
    struct Case {
        const char* name;
        DWORD style;
        WPARAM line;
        std::u16string expected;
    };
    const Case cases[] = {
        { "single, line 0", ES_AUTOHSCROLL, 0, u"one" },
        { "single, line 3", ES_AUTOHSCROLL, 3, u"one" },
        { "multi, line 1", ES_MULTILINE | ES_AUTOVSCROLL, 1, u"two" },
        { "multi, beyond", ES_MULTILINE | ES_AUTOVSCROLL, 3, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style);
        SetWindowTextW(edit, c.style & ES_MULTILINE ? u"one\r\ntwo" : u"one");
        WCHAR buffer[16] {};
        buffer[0] = 16;
        LRESULT n = SendMessageW(edit, EM_GETLINE, c.line, reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), c.expected);
        DestroyWindow(edit);
    }
}

// Once asked for its dialog code with a message, a field of several lines sits in a dialog:
// Enter asks the parent for its default button and presses it, unless the field wants returns;
// Tab moves the focus on. Asked without a message, or never, it keeps both keys.
TEST_F(ControlsEdit, InADialogEnterAndTabBelongToTheDialog)
{
    struct Case {
        const char* name;
        DWORD style;
        int asked; // 0 never, 1 without a message, 2 with one
        std::vector<UINT> keys;
        std::u16string text;
        std::vector<std::pair<UINT, WPARAM>> heard; // by the form: DM_GETDEFID, WM_COMMAND, WM_NEXTDLGCTL
    };
    const Case cases[] = {
        { "never asked, enter", ES_MULTILINE, 0, { VK_RETURN }, u"ab\r\n", { } },
        { "never asked, tab", ES_MULTILINE, 0, { VK_TAB }, u"ab\t", { } },
        { "asked without a message", ES_MULTILINE, 1, { VK_RETURN }, u"ab\r\n", { } },
        { "in a dialog, enter", ES_MULTILINE, 2, { VK_RETURN }, u"ab",
          { { DM_GETDEFID, 0 }, { WM_COMMAND, MAKEWPARAM(5, BN_CLICKED) } } },
        { "in a dialog, enter wanted", ES_MULTILINE | ES_WANTRETURN, 2, { VK_RETURN }, u"ab\r\n", { } },
        { "in a dialog, tab", ES_MULTILINE, 2, { VK_TAB }, u"ab", { { WM_NEXTDLGCTL, 0 } } },
        { "in a dialog, shift tab", ES_MULTILINE, 2, { VK_SHIFT, VK_TAB }, u"ab", { { WM_NEXTDLGCTL, 1 } } },
    };
    windows.react("form", [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == DM_GETDEFID)
            return MAKELRESULT(5, DC_HASDEFID);
        return std::nullopt;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = make(u"EDIT", c.style | ES_AUTOVSCROLL, { 10, 10, 210, 80 });
        SetWindowTextW(edit, u"ab");
        SendMessageW(edit, EM_SETSEL, 2, 2);
        MSG msg { edit, WM_KEYDOWN, VK_RETURN, 0, 0, { 0, 0 } };
        if (c.asked)
            SendMessageW(edit, WM_GETDLGCODE, VK_RETURN, c.asked == 2 ? reinterpret_cast<LPARAM>(&msg) : 0);
        windows.clear();
        bool shift = false;
        for (UINT key : c.keys) {
            if (key == VK_SHIFT) {
                PlatformTest_KeyDown(VK_SHIFT);
                shift = true;
                continue;
            }
            PlatformTest_KeyPress(key);
        }
        if (shift)
            PlatformTest_KeyUp(VK_SHIFT);
        PlatformTest_RunUntilIdle();
        EXPECT_EQ(Text(edit), c.text);
        std::vector<std::pair<UINT, WPARAM>> heard;
        for (const Recorded& r : windows.log()) {
            if (r.message == DM_GETDEFID || r.message == WM_NEXTDLGCTL
                || (r.message == WM_COMMAND && reinterpret_cast<HWND>(r.lparam) != edit))
                heard.emplace_back(r.message, r.wparam);
        }
        EXPECT_EQ(heard, c.heard);
        DestroyWindow(edit);
    }
}

}
