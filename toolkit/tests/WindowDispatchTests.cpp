#include <toolkit/ControlWindowClass.h>
#include <toolkit/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr LRESULT kMarker = 77;

// Records which operation each message reached and with which arguments.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(HWND parent = nullptr, DWORD style = WS_POPUP | WS_VISIBLE)
        : Window(GetControlWindowClass().Name(), u"", style, 0, 0, 100, 100, parent, nullptr)
    {
    }

    std::vector<std::string> calls;
    int inits { 0 };

protected:
    void OnInit() override { ++inits; }
    LRESULT Record(const std::string& call)
    {
        calls.push_back(call);
        return kMarker;
    }
    static std::string N(intptr_t value) { return std::to_string(value); }
    static std::string P(const void* pointer) { return N(reinterpret_cast<intptr_t>(pointer)); }

    LRESULT OnActivate(HWND, UINT state, HWND other, BOOL minimised) override
    {
        return Record("OnActivate " + N(state) + " " + P(other) + " " + N(minimised));
    }
    LRESULT OnChar(HWND, WCHAR c, WORD data) override { return Record("OnChar " + N(c) + " " + N(data)); }
    LRESULT OnClose(HWND) override { return Record("OnClose"); }
    LRESULT OnCommand(HWND, WORD id, HWND control, WORD code) override
    {
        return Record("OnCommand " + N(id) + " " + P(control) + " " + N(code));
    }
    LRESULT OnContextMenu(HWND, HWND target, int x, int y) override
    {
        return Record("OnContextMenu " + P(target) + " " + N(x) + " " + N(y));
    }
    LRESULT OnCtlColor(HWND, HDC dc, HWND control, int kind) override
    {
        return Record("OnCtlColor " + P(dc) + " " + P(control) + " " + N(kind));
    }
    LRESULT OnCtlColorEdit(HWND, HDC dc, HWND control, int kind) override
    {
        return Record("OnCtlColorEdit " + P(dc) + " " + P(control) + " " + N(kind));
    }
    LRESULT OnCtlColorButton(HWND, HDC dc, HWND control, int kind) override
    {
        return Record("OnCtlColorButton " + P(dc) + " " + P(control) + " " + N(kind));
    }
    LRESULT OnDestroy(HWND) override { return Record("OnDestroy"); }
    LRESULT OnEndSession(HWND, WPARAM ending) override { return Record("OnEndSession " + N(ending)); }
    LRESULT OnEraseBackground(HWND, HDC dc) override { return Record("OnEraseBackground " + P(dc)); }
    LRESULT OnGetDlgCode(HWND, MSG* message) override { return Record("OnGetDlgCode " + P(message)); }
    LRESULT OnHotKey(HWND, int id, UINT modifiers, UINT key) override
    {
        return Record("OnHotKey " + N(id) + " " + N(modifiers) + " " + N(key));
    }
    LRESULT OnHScroll(HWND, HWND bar, int code, int position) override
    {
        return Record("OnHScroll " + P(bar) + " " + N(code) + " " + N(position));
    }
    LRESULT OnKey(HWND, UINT key, BOOL down, SHORT low, WORD high) override
    {
        return Record("OnKey " + N(key) + " " + N(down) + " " + N(low) + " " + N(high));
    }
    LRESULT OnKillFocus(HWND, HWND gaining) override { return Record("OnKillFocus " + P(gaining)); }
    LRESULT OnLButtonDown(HWND, BOOL twice, int x, int y, UINT keys) override
    {
        return Record("OnLButtonDown " + N(twice) + " " + N(x) + " " + N(y) + " " + N(keys));
    }
    LRESULT OnLButtonUp(HWND, int x, int y, UINT keys) override
    {
        return Record("OnLButtonUp " + N(x) + " " + N(y) + " " + N(keys));
    }
    LRESULT OnNextDlgCtl(HWND, WPARAM w, LPARAM l) override { return Record("OnNextDlgCtl " + N(w) + " " + N(l)); }
    LRESULT OnNotify(HWND, int id, NMHDR* header) override { return Record("OnNotify " + N(id) + " " + P(header)); }
    LRESULT OnPaint(HWND) override { return Record("OnPaint"); }
    LRESULT OnPrintClient(HWND, HDC dc, UINT flags) override { return Record("OnPrintClient " + P(dc) + " " + N(flags)); }
    LRESULT OnSetFocus(HWND, HWND losing) override { return Record("OnSetFocus " + P(losing)); }
    LRESULT OnSize(HWND, UINT type, int w, int h) override { return Record("OnSize " + N(type) + " " + N(w) + " " + N(h)); }
    LRESULT OnTimer(HWND, UINT_PTR id) override { return Record("OnTimer " + N(id)); }
    LRESULT OnVScroll(HWND, HWND bar, int code, int position) override
    {
        return Record("OnVScroll " + P(bar) + " " + N(code) + " " + N(position));
    }
    LRESULT OnMouseMove(HWND, int x, int y, UINT keys) override
    {
        return Record("OnMouseMove " + N(x) + " " + N(y) + " " + N(keys));
    }
};

struct DispatchCase {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string call; // empty: no operation
    bool returnsSlotResult;
};

TEST(WindowDispatch, EachMessageReachesItsOperation)
{
    RecordingWindow window;
    ASSERT_NE(window.hwnd(), nullptr);
    const DispatchCase cases[] = {
        { WM_ACTIVATE, MAKELONG(WA_ACTIVE, 1), 0x50, "OnActivate 1 80 1", false },
        { WM_CHAR, 'a', MAKELONG(3, 0x1e), "OnChar 97 3", false },
        { WM_CLOSE, 0, 0, "OnClose", false },
        { WM_COMMAND, MAKELONG(1001, EN_SETFOCUS), 0x40, "OnCommand 1001 64 256", false },
        { WM_CONTEXTMENU, 0x30, MAKELONG(-5, 300), "OnContextMenu 48 -5 300", false },
        { WM_CTLCOLORMSGBOX, 0x10, 0x20, "OnCtlColor 16 32 0", true },
        { WM_CTLCOLORLISTBOX, 0x10, 0x20, "OnCtlColor 16 32 2", true },
        { WM_CTLCOLORSTATIC, 0x10, 0x20, "OnCtlColor 16 32 6", true },
        { WM_CTLCOLOREDIT, 0x10, 0x20, "OnCtlColorEdit 16 32 1", true },
        { WM_CTLCOLORBTN, 0x10, 0x20, "OnCtlColorButton 16 32 3", true },
        { WM_DESTROY, 0, 0, "OnDestroy", false },
        { WM_ENDSESSION, 1, 0, "OnEndSession 1", false },
        { WM_PAINT, 0, 0, "OnPaint", false },
        { WM_ERASEBKGND, 0x10, 0, "OnEraseBackground 16", true },
        { WM_GETDLGCODE, 0, 0x60, "OnGetDlgCode 96", true },
        { WM_HOTKEY, 7, MAKELONG(2, 0x72), "OnHotKey 7 2 114", false },
        { WM_HSCROLL, MAKELONG(SB_THUMBTRACK, 40), 0x70, "OnHScroll 112 5 40", false },
        { WM_KEYDOWN, VK_DOWN, MAKELONG(0xFFFF, 0x50), "OnKey 40 1 -1 80", false },
        { WM_KEYUP, VK_DOWN, MAKELONG(1, 0xC050), "OnKey 40 0 1 49232", false },
        { WM_KILLFOCUS, 0x80, 0, "OnKillFocus 128", false },
        { WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(10, 20), "OnLButtonDown 0 10 20 1", false },
        { WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(10, -20), "OnLButtonDown 1 10 -20 1", false },
        { WM_LBUTTONUP, 0, MAKELONG(-3, 4), "OnLButtonUp -3 4 0", false },
        { WM_NEXTDLGCTL, 1, 0, "OnNextDlgCtl 1 0", true },
        { WM_NOTIFY, 12, 0x90, "OnNotify 12 144", true },
        { WM_PRINTCLIENT, 0x10, 4, "OnPrintClient 16 4", false },
        { WM_SETFOCUS, 0x90, 0, "OnSetFocus 144", false },
        { WM_SIZE, SIZE_RESTORED, MAKELONG(240, 320), "OnSize 0 240 320", false },
        { WM_TIMER, 99, 0, "OnTimer 99", false },
        { WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, 30), 0, "OnVScroll 0 4 30", false },
        { WM_MOUSEMOVE, MK_LBUTTON, MAKELONG(7, 8), "OnMouseMove 7 8 1", false },
        // Not routed: straight to the default procedure.
        { WM_CTLCOLORDLG, 0x10, 0x20, "", false },
        { WM_USER + 5, 1, 2, "", false },
    };
    for (const DispatchCase& c : cases) {
        window.calls.clear();
        LRESULT result = window.WindowProc(window.hwnd(), c.message, c.wParam, c.lParam);
        SCOPED_TRACE(c.call.empty() ? "message " + std::to_string(c.message) : c.call);
        if (c.call.empty()) {
            EXPECT_TRUE(window.calls.empty());
            continue;
        }
        ASSERT_EQ(window.calls.size(), 1u);
        EXPECT_EQ(window.calls[0], c.call);
        EXPECT_EQ(result, c.returnsSlotResult ? kMarker : 0);
    }
}

TEST(WindowDispatch, MessagesSentToTheWindowReachTheObject)
{
    RecordingWindow window;
    window.calls.clear();
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_NOTIFY, 3, 0), kMarker);
    SendMessageW(window.hwnd(), WM_TIMER, 5, 0);
    EXPECT_EQ(window.calls, (std::vector<std::string> { "OnNotify 3 0", "OnTimer 5" }));
}

// A window that overrides nothing answers as the default procedure does.
TEST(WindowDispatch, DefaultsAnswerAsTheDefaultProcedure)
{
    Window window(GetControlWindowClass().Name(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    HWND hwnd = window.hwnd();
    HDC dc = reinterpret_cast<HDC>(0x10);
    HWND control = reinterpret_cast<HWND>(0x20);
    EXPECT_EQ(SendMessageW(hwnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)),
              DefWindowProcW(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    MSG message {};
    message.wParam = VK_TAB;
    EXPECT_EQ(SendMessageW(hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&message)),
              DefWindowProcW(hwnd, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&message)));
    EXPECT_EQ(SendMessageW(hwnd, WM_GETDLGCODE, 0, 0), DefWindowProcW(hwnd, WM_GETDLGCODE, 0, 0));
    EXPECT_EQ(SendMessageW(hwnd, WM_PAINT, 0, 0), 0);
}

TEST(WindowDispatch, CloseDestroysTheWindowByDefault)
{
    auto* window = new Window(GetControlWindowClass().Name(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    HWND hwnd = window->hwnd();
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    delete window; // destroying an already destroyed window is harmless
}

TEST(WindowDispatch, ShowRunsInitOnce)
{
    RecordingWindow window(nullptr, WS_POPUP);
    EXPECT_FALSE(window.initialised());
    window.Show();
    window.Show();
    EXPECT_EQ(window.inits, 1);
    EXPECT_TRUE(window.initialised());
    EXPECT_TRUE(IsWindowVisible(window.hwnd()));
}

TEST(WindowDispatch, EditChangesRepaintTheEditThatSentThem)
{
    RecordingWindow parent(nullptr, WS_POPUP | WS_VISIBLE);
    RecordingWindow edit(parent.hwnd(), WS_CHILD | WS_VISIBLE);
    ValidateRect(edit.hwnd(), nullptr);
    SendMessageW(parent.hwnd(), WM_COMMAND, MAKELONG(1, EN_CHANGE), reinterpret_cast<LPARAM>(edit.hwnd()));
    RECT update {};
    EXPECT_TRUE(GetUpdateRect(edit.hwnd(), &update, FALSE));
}

}
