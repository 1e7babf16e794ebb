// The message queue of one thread: posted messages, input (keys and stylus, in arrival order),
// messages sent from other threads, the quit flag, timers and the thread's keyboard state as of the
// last message taken. A posted message is taken before input that was queued ahead of it, as the
// platform does: a window that posts to itself while handling a key sees its message before the
// next key. WM_PAINT comes from the window manager's update regions, after everything else but
// timers. Any thread may post or send into a queue; only its owner takes messages out.
#pragma once

#include <win/types.h>
#include <win/user.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::user {

using KeyState = std::array<uint8_t, 256>; // bit 0x80 down, bit 0x01 toggled

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    // The calling thread's queue, made on first use.
    static MessageQueue& current();
    static std::shared_ptr<MessageQueue> for_thread(DWORD thread_id);
    static DWORD current_thread_id();

    DWORD thread_id() const { return m_thread_id; }

    // Each post is refused (false) once the queue's thread has ended: nobody would take it.
    bool post(const MSG& msg);
    // Input already addressed to its window (a tap on a window's scroll bar).
    bool post_input(const MSG& msg, const KeyState& keys);
    // Key input: its window is the focus window (else the active window) when it is taken.
    bool post_key(const MSG& msg, const KeyState& keys);
    // Stylus input at msg.pt (screen): its window is the capture window, else the window under
    // the point, found when the message reaches the front of the queue, so a capture taken while
    // handling the press holds for moves that were already queued.
    bool post_pointer(const MSG& msg, const KeyState& keys);
    // Puts a message where the next take finds it first (WM_CHAR after its key).
    bool post_front(const MSG& msg);
    bool post_quit(int code);
    // Sends to a window of this queue's thread from another thread; waits for the answer while
    // answering messages sent to the calling thread. 0 when this queue's thread has ended.
    LRESULT send_from_other_thread(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    // Runs the procedures of messages other threads sent to this (the calling) thread.
    void answer_sent_messages();
    // Runs `work` on this queue's thread the next time that thread looks at its queue (a message
    // loop, a peek, a modal loop), as a sent message is; waits for it up to `milliseconds` of
    // host time while answering messages sent to the calling thread. False when the thread ended
    // or did not look in time (the work is then dropped if it has not started); work that has
    // started is waited for to its end (it may use the caller's), the thread running on.
    bool run_on_thread(std::function<void()> work, DWORD milliseconds);
    // True while the thread waits for its queue with nothing left to do (a timer not yet due).
    bool idle() const;

    // One pass over the queue in the platform's order (sent, posted, input, quit, paint,
    // timers). Runs sent messages first. False when nothing matched.
    bool take(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
    // Blocks until the queue changed since `seen` (a generation() read before the last take) or
    // the next timer is due. The display backend of this thread is served meanwhile. True when
    // the thread went to sleep.
    uint64_t generation() const;
    bool wait(uint64_t seen);
    // Wakes the owner's wait (new paint work, a backend event).
    void wake();
    bool has_posted() const;
    // What waits in the queue as GetQueueStatus reports it: QS_POSTMESSAGE, QS_SENDMESSAGE,
    // QS_KEY, QS_MOUSEMOVE, QS_MOUSEBUTTON (paint and timers are not the queue's to say).
    UINT queued_kinds() const;

    UINT_PTR set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure);
    bool kill_timer(HWND hwnd, UINT_PTR id);
    void kill_timers_of(HWND hwnd);
    void drop_messages_of(HWND hwnd);

    const KeyState& key_state() const { return m_keys; }
    const MSG& last_message() const { return m_last; }

    ~MessageQueue();

private:
    explicit MessageQueue(DWORD thread_id) : m_thread_id(thread_id) { }

    enum class Route { None, Focus, Pointer };
    struct Posted {
        MSG msg;
        std::optional<KeyState> keys;
        Route route { Route::None };
        bool input { false };
        uint64_t sequence { 0 };
    };
    struct Sent {
        HWND hwnd;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        LRESULT result { 0 };
        bool done { false };
        std::shared_ptr<MessageQueue> sender;
        std::function<void()> work; // run instead of a window procedure
    };
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT interval;
        TIMERPROC procedure;
        int64_t due; // device time
    };

    static bool matches(const MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max);
    bool push(Posted posted, bool front = false);
    bool take_posted(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove, bool input);
    bool take_quit(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
    void route_first_pointer();
    bool take_timer(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove);
    void finish(); // the owner thread ended
    void signal_locked();
    static void wake_all(); // the device clock changed

    friend struct QueueHolder;

    DWORD m_thread_id { 0 };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_generation { 0 };
    uint64_t m_next_sequence { 1 };
    std::deque<Posted> m_posted;
    std::deque<std::shared_ptr<Sent>> m_sent;
    std::optional<int> m_quit;
    std::vector<Timer> m_timers;
    UINT_PTR m_next_timer_id { 0x7FFF };
    bool m_finished { false };
    bool m_waiting { false }; // blocked in wait() since the last change
    KeyState m_keys {};
    MSG m_last {};
};

}
