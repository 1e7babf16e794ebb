// Creation, destruction, show and activation, focus, geometry and window state.
#include "UserMessageLog.h"

#include <DeviceTest.h>
#include <platform_test.h>

#include <map>

using namespace user_tests;

namespace {

constexpr DWORD kPopup = WS_POPUP;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

class UserWindows : public testing::Test {
protected:
    void TearDown() override
    {
        for (HWND top : tops)
            if (IsWindow(top))
                DestroyWindow(top);
        PlatformTest_RunUntilIdle();
    }
    HWND top(const char* name, DWORD style, HWND owner = nullptr, RECT rect = { 0, 0, 100, 100 })
    {
        HWND h = windows.create(name, style, owner, rect);
        tops.push_back(h);
        return h;
    }

    TestWindows windows;
    std::vector<HWND> tops;
};

TEST_F(UserWindows, CreationDeliversCreateAndFirstSizeInsideTheCall)
{
    CREATESTRUCTW seen {};
    windows.react("a", [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            seen = *reinterpret_cast<CREATESTRUCTW*>(l);
        return std::nullopt;
    });
    HWND a = top("a", kPopup, nullptr, { 10, 20, 110, 70 });
    ASSERT_NE(a, nullptr);
    windows.expect({
                       { "a", WM_CREATE, 0, ANY },
                       { "a", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 50) },
                       { "a", WM_MOVE, 0, MAKELPARAM(10, 20) },
                   },
                   "hidden top-level window");
    EXPECT_EQ(seen.cx, 100);
    EXPECT_EQ(seen.cy, 50);
    EXPECT_EQ(seen.style, static_cast<LONG>(kPopup));
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(UserWindows, VisibleTopLevelWindowIsShownAndActivated)
{
    HWND a = top("a", kPopup | WS_VISIBLE);
    windows.expect({
                       { "a", WM_CREATE, 0, ANY },
                       { "a", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100) },
                       { "a", WM_MOVE, 0, 0 },
                       { "a", WM_WINDOWPOSCHANGED, 0, ANY },
                       { "a", WM_ACTIVATE, WA_ACTIVE, 0 },
                       { "a", WM_SETFOCUS, 0, 0 },
                   },
                   "visible top-level window");
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(UserWindows, CreateFailsWhenCreateAnswersMinusOne)
{
    windows.react("a", [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    });
    EXPECT_EQ(top("a", kPopup | WS_VISIBLE), nullptr);
    windows.expect({ { "a", WM_CREATE, 0, ANY }, { "a", WM_DESTROY, 0, 0 } }, "refused creation");
    EXPECT_FALSE(IsWindow(windows["a"]));
}

TEST_F(UserWindows, CreationFailuresReturnNull)
{
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", kPopup, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(CreateWindowExW(0, TestWindows::class_name(), u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExW(0, TestWindows::class_name(), u"", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(0x7FFFFFF0),
                              nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(UserWindows, DestroySendsDestroyToWindowThenChildrenAndNothingAfter)
{
    HWND a = top("a", kPopup);
    HWND b = windows.create("b", kChild, a);
    HWND c = windows.create("c", kChild, b);
    // The toolkit deletes its object in WM_DESTROY and destroys the window again from there.
    windows.react("a", [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) {
            EXPECT_TRUE(DestroyWindow(h));
        }
        return std::nullopt;
    });
    SetTimer(b, 7, 10, nullptr);
    PostMessageW(c, WM_APP, 1, 2);
    windows.clear();
    EXPECT_TRUE(DestroyWindow(a));
    windows.expect({ { "a", WM_DESTROY, 0, 0 }, { "b", WM_DESTROY, 0, 0 }, { "c", WM_DESTROY, 0, 0 } }, "destroy tree");
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_FALSE(DestroyWindow(a)); // a stale handle is refused, not a crash
    EXPECT_EQ(SendMessageW(b, WM_APP, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(c, WM_APP, 0, 0));
    Sleep(30);
    PlatformTest_RunUntilIdle();
    windows.expect({}, "after destruction");
}

TEST_F(UserWindows, DestroyingAnOwnerDestroysItsPopupsFirst)
{
    HWND owner = top("owner", kPopup);
    top("popup", kPopup, owner);
    windows.clear();
    DestroyWindow(owner);
    windows.expect({ { "popup", WM_DESTROY, 0, 0 }, { "owner", WM_DESTROY, 0, 0 } }, "owner and popup");
}

TEST_F(UserWindows, ShowingAnotherTopLevelWindowMovesActivationAndFocus)
{
    HWND a = top("a", kPopup | WS_VISIBLE);
    HWND edit = windows.create("edit", kChild, a);
    SetFocus(edit);
    HWND b = top("b", kPopup);
    windows.clear();
    ShowWindow(b, SW_SHOWNORMAL);
    windows.expect({
                       { "b", WM_WINDOWPOSCHANGED, 0, ANY },
                       { "a", WM_ACTIVATE, WA_INACTIVE, W("b") },
                       { "b", WM_ACTIVATE, WA_ACTIVE, W("a") },
                       { "edit", WM_KILLFOCUS, W("b"), 0 },
                       { "b", WM_SETFOCUS, W("edit"), 0 },
                   },
                   "show second window");
    EXPECT_EQ(GetActiveWindow(), b);
    ShowWindow(b, SW_HIDE);
    windows.expect({
                       { "b", WM_WINDOWPOSCHANGED, 0, ANY },
                       { "b", WM_ACTIVATE, WA_INACTIVE, W("a") },
                       { "a", WM_ACTIVATE, WA_ACTIVE, W("b") },
                       { "b", WM_KILLFOCUS, W("edit"), 0 },
                       { "edit", WM_SETFOCUS, W("b"), 0 },
                   },
                   "hide it again: the focus goes back where it was");
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(UserWindows, ShowWithoutActivationLeavesTheActiveWindow)
{
    HWND a = top("a", kPopup | WS_VISIBLE);
    HWND b = top("b", kPopup);
    windows.clear();
    EXPECT_FALSE(ShowWindow(b, SW_SHOWNA));
    EXPECT_TRUE(ShowWindow(b, SW_SHOWNA));
    windows.expect({ { "b", WM_WINDOWPOSCHANGED, 0, ANY } }, "show without activation");
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(ShowWindow(b, 13)); // an unknown command shows and activates
    EXPECT_EQ(GetActiveWindow(), b);
    // The window remembers the command it was last shown or hidden with.
    EXPECT_EQ(PlatformTest_LastShowCommand(b), 13);
    EXPECT_EQ(PlatformTest_LastShowCommand(top("c", kPopup)), -1) << "never shown";
    ShowWindow(b, SW_HIDE);
    EXPECT_EQ(PlatformTest_LastShowCommand(b), SW_HIDE);
    EXPECT_EQ(PlatformTest_LastShowCommand(nullptr), -1);
}

TEST_F(UserWindows, SetFocusSendsKillFocusThenSetFocus)
{
    HWND a = top("a", kPopup | WS_VISIBLE);
    HWND one = windows.create("one", kChild | WS_TABSTOP, a);
    HWND two = windows.create("two", kChild | WS_TABSTOP, a);
    windows.clear();
    EXPECT_EQ(SetFocus(one), a);
    EXPECT_EQ(SetFocus(two), one);
    EXPECT_EQ(SetFocus(two), two);
    windows.expect({
                       { "a", WM_KILLFOCUS, W("one"), 0 },
                       { "one", WM_SETFOCUS, W("a"), 0 },
                       { "one", WM_KILLFOCUS, W("two"), 0 },
                       { "two", WM_SETFOCUS, W("one"), 0 },
                   },
                   "focus between children");
    EXPECT_EQ(GetFocus(), two);
    DestroyWindow(two);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserWindows, ForegroundWithLowBitActivatesTheOwnersLastActivePopup)
{
    HWND owner = top("owner", kPopup | WS_VISIBLE);
    HWND popup = top("popup", kPopup | WS_VISIBLE, owner);
    HWND other = top("other", kPopup | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(owner) & 1, 0u);
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(owner) | 1)));
    EXPECT_EQ(GetForegroundWindow(), popup);
    // The popup stays above its owner, both above the other window.
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), popup);
    EXPECT_EQ(GetWindow(popup, GW_HWNDNEXT), owner);
    DestroyWindow(popup);
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(UserWindows, PopupParentIsItsOwnerAndChildParentIsItsParent)
{
    HWND owner = top("owner", kPopup);
    HWND child = windows.create("child", kChild, owner);
    HWND popup = top("popup", kPopup, child);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetParent(popup), owner); // owned by the child's top-level window
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owner), nullptr);
    EXPECT_TRUE(IsChild(owner, child));
    EXPECT_FALSE(IsChild(owner, popup));
    std::vector<HWND> found;
    EnumChildWindows(owner, [](HWND h, LPARAM p) { reinterpret_cast<std::vector<HWND>*>(p)->push_back(h); return TRUE; },
                     reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, std::vector<HWND> { child });
}

// A window never goes under itself or its own descendants: that would make a cycle every walk
// up the tree follows for ever. Any other window may take it.
TEST_F(UserWindows, SetParentRefusesACycleAndMovesAnyOtherWay)
{
    struct Case {
        const char* move;
        const char* under;
        bool moves;
    };
    const Case cases[] = {
        { "a", "a", false },
        { "a", "b", false },
        { "a", "c", false },
        { "b", "c", false },
        { "c", "side", true },
        { "b", "side", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.move) + " under " + c.under);
        std::map<std::string, HWND> w;
        w["a"] = top("a", kPopup);
        w["b"] = windows.create("b", kChild, w["a"]);
        w["c"] = windows.create("c", kChild, w["b"]);
        w["side"] = windows.create("side", kChild, w["a"]);
        HWND before = GetParent(w[c.move]);
        SetLastError(0);
        HWND previous = SetParent(w[c.move], w[c.under]);
        if (c.moves) {
            EXPECT_EQ(previous, before);
            EXPECT_EQ(GetParent(w[c.move]), w[c.under]);
        } else {
            EXPECT_EQ(previous, nullptr);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
            EXPECT_EQ(GetParent(w[c.move]), before) << "the tree stays as it was";
        }
        EXPECT_TRUE(IsChild(w["a"], w["c"]));
        EXPECT_FALSE(IsChild(w["c"], w["a"])) << "the walk up from the top ends";
        DestroyWindow(w["a"]);
    }
}

TEST_F(UserWindows, HandlesAreEvenNonZeroAndNotReusedSoon)
{
    HWND a = top("a", kPopup);
    uintptr_t first = reinterpret_cast<uintptr_t>(a);
    DestroyWindow(a);
    HWND b = top("b", kPopup);
    uintptr_t second = reinterpret_cast<uintptr_t>(b);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first & 1, 0u);
    EXPECT_LE(second, 0xFFFFFFFFu);
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(UserWindows, ClassLookupIgnoresInstanceAndGivesTheOriginalProcedure)
{
    HWND a = top("a", kPopup);
    auto subclass = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
    WNDPROC original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+subclass)));
    WNDCLASSW info {};
    ASSERT_TRUE(GetClassInfoW(reinterpret_cast<HINSTANCE>(0x1234), TestWindows::class_name(), &info));
    EXPECT_EQ(info.lpfnWndProc, original);
    EXPECT_EQ(GetWindowLongPtrW(a, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(+subclass));
    WCHAR name[64];
    EXPECT_EQ(GetClassNameW(a, name, 64), lstrlenW(TestWindows::class_name()));
    EXPECT_EQ(std::u16string(name), std::u16string(TestWindows::class_name()));
    WNDCLASSW again {};
    again.lpfnWndProc = original;
    again.lpszClassName = u"recordingwindow0"; // names compare without case
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    EXPECT_FALSE(UnregisterClassW(TestWindows::class_name(), nullptr));
}

TEST_F(UserWindows, TextPropertiesAndLongs)
{
    HWND a = top("a", kPopup);
    HWND child = windows.create("child", kChild, a, { 0, 0, 10, 10 }, 0, 0, 42);
    EXPECT_TRUE(SetWindowTextW(a, u"Title"));
    WCHAR text[4];
    EXPECT_EQ(GetWindowTextW(a, text, 4), 3);
    EXPECT_EQ(std::u16string(text), u"Tit");
    EXPECT_EQ(GetWindowTextLengthW(a), 5);
    EXPECT_EQ(FindWindowW(nullptr, u"title"), a);
    EXPECT_EQ(FindWindowW(TestWindows::class_name(), u"Title"), a);

    int object = 0;
    EXPECT_EQ(GetPropW(a, u"Yarvo"), nullptr);
    EXPECT_TRUE(SetPropW(a, u"Yarvo", &object));
    EXPECT_EQ(GetPropW(a, u"Yarvo"), &object);
    EXPECT_EQ(RemovePropW(a, u"Yarvo"), &object);
    EXPECT_EQ(GetPropW(a, u"Yarvo"), nullptr);

    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgItem(a, 42), child);
    EXPECT_EQ(GetWindowLongW(child, GWL_ID), 42);
    EXPECT_EQ(SetWindowLongPtrW(a, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrW(a, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    // Styles are live: the disabled bit is the enabled state.
    SetWindowLongW(child, GWL_STYLE, GetWindowLongW(child, GWL_STYLE) | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(child));
    EnableWindow(child, TRUE);
    EXPECT_EQ(GetWindowLongW(child, GWL_STYLE) & WS_DISABLED, 0);
}

TEST_F(UserWindows, CoordinatesOfNestedWindows)
{
    HWND a = top("a", kPopup | WS_BORDER, nullptr, { 10, 20, 110, 120 });
    HWND b = windows.create("b", kChild, a, { 5, 6, 55, 56 });
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 10 + 1 + 5); // the border moves the client area in
    EXPECT_EQ(r.top, 20 + 1 + 6);
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 98);
    POINT p { 0, 0 };
    ClientToScreen(b, &p);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 27);
    ScreenToClient(a, &p);
    EXPECT_EQ(p.x, 5);
    POINT q { 1, 1 };
    MapWindowPoints(b, a, &q, 1);
    EXPECT_EQ(q.x, 6);
    EXPECT_EQ(q.y, 7);
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(UserWindows, MoveSendsPositionChangeThenMoveAndSize)
{
    HWND a = top("a", kPopup);
    windows.clear();
    MoveWindow(a, 5, 6, 70, 80, TRUE);
    MoveWindow(a, 5, 6, 70, 80, TRUE);
    windows.expect({
                       { "a", WM_WINDOWPOSCHANGED, 0, ANY },
                       { "a", WM_MOVE, 0, MAKELPARAM(5, 6) },
                       { "a", WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 80) },
                   },
                   "move and resize");
}

TEST_F(UserWindows, FrameChangeRecomputesTheClientAreaAndSendsSize)
{
    HWND a = top("a", kPopup, nullptr, { 0, 0, 100, 100 });
    windows.clear();
    SetWindowLongW(a, GWL_STYLE, GetWindowLongW(a, GWL_STYLE) | WS_VSCROLL);
    RECT r;
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 100); // not before the frame change
    SetWindowPos(a, nullptr, 0, 0, 0, 0, 0x27);
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    windows.expect({ { "a", WM_WINDOWPOSCHANGED, 0, ANY }, { "a", WM_SIZE, SIZE_RESTORED, MAKELPARAM(100 - GetSystemMetrics(SM_CXVSCROLL), 100) } },
                   "frame change");
}

TEST_F(UserWindows, TopmostWindowsStayAboveOthers)
{
    HWND a = top("a", kPopup | WS_VISIBLE);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND b = top("b", kPopup | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_NE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), b);
}

TEST_F(UserWindows, SystemMetricsFollowTheScreen)
{
    testdevice::ScreenScope screen(480, 640, 192, u"SmartPhone");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 64);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 32);
    WCHAR type[32];
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(type), type, 0));
    EXPECT_EQ(std::u16string(type), u"SmartPhone");
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 6, type, 0));
    RECT work;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 480);
    EXPECT_EQ(work.bottom, 640);
    EXPECT_GT(work.top, 0);
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
}

}
