// The message queue: posting and sending across threads, filters, quit, paint and timer order,
// timers, key translation, registered messages and modal loops.
#include "UserMessageLog.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

#include <platform_test.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace user_tests;

namespace {

constexpr DWORD kPopup = WS_POPUP;

class UserMessages : public testing::Test {
protected:
    void SetUp() override
    {
        a = windows.create("a", kPopup);
        b = windows.create("b", kPopup);
        windows.clear();
    }
    void TearDown() override
    {
        DestroyWindow(a);
        DestroyWindow(b);
        PlatformTest_RunUntilIdle();
    }

    TestWindows windows;
    HWND a {};
    HWND b {};
};

TEST_F(UserMessages, PostFromAnotherThreadWakesGetMessage)
{
    std::thread worker([&] {
        Sleep(50);
        EXPECT_TRUE(PostMessageW(a, WM_APP + 3, 11, 22));
    });
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    worker.join();
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 3));
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 22);
}

TEST_F(UserMessages, SendFromAnotherThreadRunsOnTheOwnerAndWaitsForTheAnswer)
{
    DWORD ui = GetCurrentThreadId();
    DWORD handled_on = 0;
    windows.react("a", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 1) {
            handled_on = GetCurrentThreadId();
            return static_cast<LRESULT>(w * 2);
        }
        return std::nullopt;
    });
    std::atomic<LRESULT> answer { 0 };
    std::atomic<bool> done { false };
    std::thread worker([&] {
        PostMessageW(a, WM_APP + 2, 0, 0);
        answer = SendMessageW(a, WM_APP + 1, 21, 0);
        done = true;
    });
    MSG msg {};
    // The sent message is handled inside GetMessage, before the posted one is returned.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    if (msg.message != WM_APP + 2) {
        // The post may not have arrived yet when the first GetMessage returned.
        DispatchMessageW(&msg);
        ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP + 2));
    DispatchMessageW(&msg);
    for (int i = 0; i < 500 && !done; ++i) {
        PlatformTest_RunUntilIdle();
        Sleep(2);
    }
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(handled_on, ui);
    EXPECT_NE(GetWindowThreadProcessId(a, nullptr), 0u);
    EXPECT_EQ(GetWindowThreadProcessId(a, nullptr), ui);
}

TEST_F(UserMessages, CrossThreadSendsNestWithoutDeadlock)
{
    // A window of a worker thread asks the UI thread's window while the UI thread waits for it.
    std::atomic<HWND> worker_window { nullptr };
    std::atomic<bool> stop { false };
    windows.react("a", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP + 5)
            return 5;
        return std::nullopt;
    });
    std::thread worker([&] {
        WNDCLASSW cls {};
        cls.lpszClassName = u"WorkerWindow";
        cls.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP + 4)
                return SendMessageW(reinterpret_cast<HWND>(l), WM_APP + 5, 0, 0) + 1;
            return DefWindowProcW(h, m, w, l);
        };
        RegisterClassW(&cls);
        worker_window = CreateWindowExW(0, u"WorkerWindow", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (!stop) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(1);
        }
        DestroyWindow(worker_window);
    });
    while (!worker_window)
        Sleep(1);
    EXPECT_EQ(SendMessageW(worker_window, WM_APP + 4, 0, reinterpret_cast<LPARAM>(a)), 6);
    EXPECT_NE(GetWindowThreadProcessId(worker_window, nullptr), GetCurrentThreadId());
    stop = true;
    worker.join();
    EXPECT_FALSE(IsWindow(worker_window));
}

TEST_F(UserMessages, PeekFiltersByWindowAndRange)
{
    PostMessageW(b, WM_APP + 1, 1, 0);
    PostMessageW(a, WM_USER, 2, 0);
    PostMessageW(a, WM_APP + 2, 3, 0);
    PostMessageW(a, WM_APP + 20, 4, 0);
    MSG msg {};
    ASSERT_TRUE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_REMOVE));
    std::vector<WPARAM> rest;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(msg.wParam);
    EXPECT_EQ(rest, (std::vector<WPARAM> { 1, 2, 4 }));
}

TEST_F(UserMessages, QueueOrderIsPostedThenInputThenQuitThenPaintThenTimers)
{
    ShowWindow(a, SW_SHOW);
    PlatformTest_RunUntilIdle();
    SetTimer(a, 1, 10, nullptr);
    Sleep(20);
    InvalidateRect(b, nullptr, FALSE);
    ShowWindow(b, SW_SHOWNA);
    PlatformTest_KeyDown('A');
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & (QS_INPUT | QS_POSTMESSAGE), QS_KEY);
    PostMessageW(a, WM_APP, 0, 0);
    EXPECT_EQ(HIWORD(GetQueueStatus(QS_ALLINPUT)) & (QS_INPUT | QS_POSTMESSAGE), QS_KEY | QS_POSTMESSAGE);
    PostQuitMessage(3);
    MSG msg {};
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        if (msg.message == WM_TIMER)
            break;
        if (msg.message == WM_QUIT)
            EXPECT_EQ(msg.wParam, 3u);
        else
            DispatchMessageW(&msg);
    }
    EXPECT_EQ(order, (std::vector<UINT> { WM_APP, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER }));
    KillTimer(a, 1);
    PlatformTest_KeyUp('A');
    PlatformTest_RunUntilIdle();
}

// A window that posts to itself while handling input sees its message before input that was
// already queued; input keeps its own order among itself.
TEST_F(UserMessages, PostedMessagesOvertakeQueuedInput)
{
    struct Case {
        const char* scenario;
        std::function<void(HWND a, HWND b)> queue;
        std::vector<Row> expected;
    };
    const std::vector<Case> cases {
        { "a post after two key presses",
          [](HWND a, HWND) {
              PlatformTest_KeyPress('A');
              PlatformTest_KeyPress('B');
              PostMessageW(a, WM_APP, 1, 0);
          },
          {
              { "a", WM_APP, 1, 0 },
              { "a", WM_KEYDOWN, 'A', ANY },
              { "a", WM_CHAR, 'a', ANY },
              { "a", WM_KEYUP, 'A', ANY },
              { "a", WM_KEYDOWN, 'B', ANY },
              { "a", WM_CHAR, 'b', ANY },
              { "a", WM_KEYUP, 'B', ANY },
          } },
        { "a key's handler posts before the next key",
          [](HWND, HWND) {
              PlatformTest_KeyPress('C');
              PlatformTest_KeyPress('D');
          },
          {
              { "a", WM_KEYDOWN, 'C', ANY },
              { "a", WM_CHAR, 'c', ANY },
              { "a", WM_APP, 'C', 0 },
              { "a", WM_KEYUP, 'C', ANY },
              { "a", WM_KEYDOWN, 'D', ANY },
              { "a", WM_CHAR, 'd', ANY },
              { "a", WM_APP, 'D', 0 },
              { "a", WM_KEYUP, 'D', ANY },
          } },
        { "a post to another window after a tap",
          [](HWND, HWND b) {
              PlatformTest_Tap(150, 50);
              PostMessageW(b, WM_APP, 2, 0);
          },
          {
              { "b", WM_APP, 2, 0 },
              { "b", WM_LBUTTONDOWN, ANY, MAKELPARAM(50, 40) },
              { "b", WM_LBUTTONUP, ANY, MAKELPARAM(50, 40) },
          } },
    };
    MoveWindow(b, 100, 10, 100, 100, FALSE);
    ShowWindow(b, SW_SHOWNA);
    ShowWindow(a, SW_SHOW);
    SetFocus(a);
    windows.ignore({ WM_PAINT, WM_ERASEBKGND, WM_MOUSEACTIVATE, WM_SETCURSOR, WM_MOUSEMOVE, WM_ACTIVATE, WM_SETFOCUS,
                     WM_KILLFOCUS, WM_WINDOWPOSCHANGED, WM_CAPTURECHANGED });
    windows.react("a", [](HWND hwnd, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && (w == 'C' || w == 'D'))
            PostMessageW(hwnd, WM_APP, w, 0);
        return std::nullopt;
    });
    for (const auto& c : cases) {
        PlatformTest_RunUntilIdle();
        windows.clear();
        c.queue(a, b);
        PlatformTest_RunUntilIdle();
        windows.expect(c.expected, c.scenario);
        SetActiveWindow(a);
        SetFocus(a);
    }
}

TEST_F(UserMessages, GetMessageAnswersFalseForQuit)
{
    PostQuitMessage(7);
    MSG msg {};
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(UserMessages, TimersUsePointerIdsRestartAndEndWithTheirWindow)
{
    static int object;
    UINT_PTR id = reinterpret_cast<UINT_PTR>(&object);
    EXPECT_NE(SetTimer(a, id, 20, nullptr), 0u);
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, id);
    DispatchMessageW(&msg);
    windows.expect({ { "a", WM_TIMER, static_cast<long long>(id), 0 } }, "pointer-sized timer id");
    EXPECT_TRUE(KillTimer(a, id));
    EXPECT_FALSE(KillTimer(a, id)); // harmless when absent
    SetTimer(b, 9, 10, nullptr);
    DestroyWindow(b);
    Sleep(30);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // Setting an id again restarts it rather than adding a second timer.
    SetTimer(a, 2, 400, nullptr);
    Sleep(300);
    SetTimer(a, 2, 400, nullptr);
    Sleep(150);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    KillTimer(a, 2);
}

TEST_F(UserMessages, TimerProcedureRunsFromDispatch)
{
    static std::vector<UINT_PTR> fired;
    fired.clear();
    UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT message, UINT_PTR timer, DWORD) {
        EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
        fired.push_back(timer);
    });
    ASSERT_NE(id, 0u);
    MSG msg {};
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    DispatchMessageW(&msg);
    EXPECT_EQ(fired, std::vector<UINT_PTR> { id });
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(UserMessages, KeysAreTranslatedIntoCharactersWithModifierState)
{
    ShowWindow(a, SW_SHOW);
    PlatformTest_RunUntilIdle();
    windows.clear();
    SHORT shift_during_key = 0;
    windows.react("a", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && w == 'A')
            shift_during_key = GetKeyState(VK_SHIFT);
        return std::nullopt;
    });
    PlatformTest_KeyPress('A');
    PlatformTest_KeyDown(VK_SHIFT);
    PlatformTest_KeyPress('A');
    PlatformTest_KeyUp(VK_SHIFT);
    PlatformTest_RunUntilIdle();
    windows.expect({
                       { "a", WM_KEYDOWN, 'A', 0x00410001 },
                       { "a", WM_CHAR, 'a', 0x00410001 },
                       { "a", WM_KEYUP, 'A', static_cast<long long>(0xC0410001u) },
                       { "a", WM_KEYDOWN, VK_SHIFT, ANY },
                       { "a", WM_KEYDOWN, 'A', ANY },
                       { "a", WM_CHAR, 'A', ANY },
                       { "a", WM_KEYUP, 'A', ANY },
                       { "a", WM_KEYUP, VK_SHIFT, ANY },
                   },
                   "typing a and A");
    EXPECT_NE(shift_during_key & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(UserMessages, AutoRepeatSetsThePreviousStateBit)
{
    ShowWindow(a, SW_SHOW);
    PlatformTest_RunUntilIdle();
    windows.clear();
    PlatformTest_KeyDown(VK_DOWN);
    PlatformTest_KeyDown(VK_DOWN);
    PlatformTest_KeyUp(VK_DOWN);
    PlatformTest_RunUntilIdle();
    auto downs = windows.of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].lparam & (1 << 30), 0);
    EXPECT_NE(downs[1].lparam & (1 << 30), 0);
}

TEST_F(UserMessages, RegisteredMessagesAgreeByNameWhateverTheCase)
{
    UINT one = RegisterWindowMessageW(u"YARVO_ACTIVATE");
    EXPECT_GE(one, 0xC000u);
    EXPECT_LE(one, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(u"yarvo_activate"), one);
    EXPECT_NE(RegisterWindowMessageW(u"SOMETHING_ELSE"), one);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    // Two names are never given one id in a process.
    std::set<UINT> ids;
    for (int i = 0; i < 2000; ++i) {
        std::u16string name = u"name";
        for (char c : std::to_string(i))
            name += static_cast<char16_t>(c);
        ids.insert(RegisterWindowMessageW(name.c_str()));
    }
    EXPECT_EQ(ids.size(), 2000u);
}

TEST_F(UserMessages, BroadcastReachesHiddenTopLevelWindows)
{
    UINT message = RegisterWindowMessageW(u"YARVO_ACTIVATE");
    HWND child = windows.create("child", WS_CHILD | WS_VISIBLE, a);
    windows.clear();
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, message, 1, 2));
    PlatformTest_RunUntilIdle();
    auto got = windows.of(message);
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got)
        EXPECT_NE(r.hwnd, child);
}

TEST_F(UserMessages, ModalLoopKeepsDispatchingOtherWindowsAndEndsOnQuit)
{
    bool done = false;
    bool loop_result = true;
    windows.react("a", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP) {
            loop_result = platform::user::WindowManager::run_modal_loop([&] { return done; });
            return 0;
        }
        return std::nullopt;
    });
    windows.react("b", [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) {
            KillTimer(h, w);
            PostMessageW(h, WM_APP + 1, 0, 0);
        }
        if (m == WM_APP + 1)
            done = true;
        return std::nullopt;
    });
    SetTimer(b, 3, 10, nullptr);
    SendMessageW(a, WM_APP, 0, 0);
    EXPECT_TRUE(loop_result);
    windows.expect({ { "a", WM_APP, 0, 0 }, { "b", WM_TIMER, 3, 0 }, { "b", WM_APP + 1, 0, 0 } }, "modal loop");

    // A quit inside the loop ends it and reaches the enclosing loop.
    done = false;
    PostQuitMessage(5);
    SendMessageW(a, WM_APP, 0, 0);
    EXPECT_FALSE(loop_result);
    MSG msg {};
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(UserMessages, SendMessageToOwnThreadIsADirectCall)
{
    int depth = 0;
    int seen_depth = -1;
    windows.react("b", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP)
            seen_depth = depth;
        return std::nullopt;
    });
    windows.react("a", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_APP) {
            ++depth;
            SendMessageW(b, WM_APP, 0, 0);
            --depth;
        }
        return std::nullopt;
    });
    SendMessageW(a, WM_APP, 0, 0);
    EXPECT_EQ(seen_depth, 1);
}

}

namespace {

// Once its thread has ended a queue takes nothing more, and whoever posts hears so.
TEST(UserMessageQueue, AnEndedThreadsQueueRefusesEveryPost)
{
    using platform::user::MessageQueue;
    std::shared_ptr<MessageQueue> queue;
    DWORD thread = 0;
    HWND window = nullptr;
    std::thread worker([&] {
        queue = MessageQueue::current().shared_from_this();
        thread = GetCurrentThreadId();
        window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    });
    worker.join();
    ASSERT_TRUE(queue);
    MSG msg {};
    msg.message = WM_APP;
    const platform::user::KeyState keys {};
    const std::pair<const char*, std::function<bool()>> posts[] = {
        { "post", [&] { return queue->post(msg); } },
        { "key", [&] { return queue->post_key(msg, keys); } },
        { "pointer", [&] { return queue->post_pointer(msg, keys); } },
        { "front", [&] { return queue->post_front(msg); } },
        { "quit", [&] { return queue->post_quit(3); } },
    };
    for (const auto& [name, post] : posts) {
        EXPECT_FALSE(post()) << name;
        EXPECT_FALSE(queue->has_posted()) << name;
    }
    EXPECT_FALSE(PostThreadMessageW(thread, WM_APP, 0, 0));
    EXPECT_FALSE(PostMessageW(window, WM_APP, 0, 0));
}

}

namespace {

// Work that another thread has run on a UI thread opens a menu there, which stays open past the
// time the caller waits: the UI thread goes on taking its messages meanwhile (the menu still
// closes), and the caller hears once the work is done.
TEST(UserMessageQueue, WorkThatOutlastsItsCallersWaitLeavesTheThreadTakingMessages)
{
    using platform::user::MessageQueue;
    // Long enough that a loaded machine still starts the work within it: work not started by then
    // is withdrawn, which is another case.
    constexpr DWORD kWait = 500;
    std::promise<std::pair<std::shared_ptr<MessageQueue>, HWND>> made;
    std::atomic<bool> ended { false };
    std::thread ui([&] {
        HWND owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                     nullptr);
        made.set_value({ MessageQueue::current().shared_from_this(), owner });
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(owner);
        ended = true;
    });
    const auto [queue, owner] = made.get_future().get();
    std::atomic<bool> opened { false }, returned { false }, ran { false };
    std::atomic<UINT> chosen { 1 };
    const auto start = std::chrono::steady_clock::now();
    std::thread caller([&, queue = queue, owner = owner] {
        ran = queue->run_on_thread([&] {
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, 7, u"seven");
            opened = true;
            chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, owner, nullptr));
            DestroyMenu(menu);
        }, kWait);
        returned = true;
    });
    // The menu is left open well past the caller's wait; then Escape reaches it from outside.
    const auto held = std::chrono::milliseconds(2 * kWait);
    while (!(returned && !opened) && (!opened || std::chrono::steady_clock::now() - start < held))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(opened) << "the work started within the caller's wait";
    EXPECT_FALSE(returned) << "the caller waits for work that has started";
    std::thread([owner = owner] {
        PostMessageW(owner, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(owner, WM_QUIT, 0, 0);
    }).detach();
    // A thread stuck for good would keep these threads: the test says so rather than hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(returned && ended) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!(returned && ended)) {
        ADD_FAILURE() << "the UI thread stopped taking its messages while the caller waited";
        caller.detach();
        ui.detach();
        return;
    }
    caller.join();
    ui.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(chosen, 0u) << "dismissed by the Escape that reached it";
}

}
