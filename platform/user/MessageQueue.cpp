#include "user/MessageQueue.h"

#include "display/Display.h"
#include "kernel/Clock.h"
#include "user/WindowManager.h"

#include <algorithm>
#include <map>
#include <windows.h>

namespace platform::user {

namespace {

std::mutex& registry_mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<DWORD, std::weak_ptr<MessageQueue>>& registry()
{
    static auto* r = new std::map<DWORD, std::weak_ptr<MessageQueue>>;
    return *r;
}

DWORD tick_now()
{
    return GetTickCount();
}

}

// Keeps the thread's queue alive while the thread runs and retires it when the thread ends.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        queue->finish();
        WindowManager::instance().forget_thread(queue->thread_id());
        std::lock_guard lock(registry_mutex());
        registry().erase(queue->thread_id());
    }
};

DWORD MessageQueue::current_thread_id()
{
    return GetCurrentThreadId();
}

MessageQueue& MessageQueue::current()
{
    static thread_local QueueHolder holder;
    static std::once_flag watching;
    std::call_once(watching, [] { Clock::Get().Watch(&MessageQueue::wake_all); });
    if (!holder.queue) {
        DWORD id = current_thread_id();
        holder.queue = std::shared_ptr<MessageQueue>(new MessageQueue(id));
        std::lock_guard lock(registry_mutex());
        registry()[id] = holder.queue;
    }
    return *holder.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::for_thread(DWORD thread_id)
{
    std::lock_guard lock(registry_mutex());
    auto it = registry().find(thread_id);
    return it == registry().end() ? nullptr : it->second.lock();
}

MessageQueue::~MessageQueue() = default;

// Timers count device time: when the clock moves or is held, every waiting thread looks again.
void MessageQueue::wake_all()
{
    std::vector<std::shared_ptr<MessageQueue>> queues;
    {
        std::lock_guard lock(registry_mutex());
        for (auto& [id, weak] : registry())
            if (auto queue = weak.lock())
                queues.push_back(std::move(queue));
    }
    for (auto& queue : queues)
        queue->wake();
}

void MessageQueue::signal_locked()
{
    ++m_generation;
    m_changed.notify_all();
}

bool MessageQueue::push(Posted posted, bool front)
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return false;
    if (!posted.msg.time)
        posted.msg.time = tick_now();
    posted.sequence = m_next_sequence++;
    if (front)
        m_posted.push_front(std::move(posted));
    else
        m_posted.push_back(std::move(posted));
    signal_locked();
    return true;
}

bool MessageQueue::post(const MSG& msg)
{
    return push(Posted { msg, std::nullopt, Route::None, false });
}

bool MessageQueue::post_input(const MSG& msg, const KeyState& keys)
{
    return push(Posted { msg, keys, Route::None, true });
}

bool MessageQueue::post_key(const MSG& msg, const KeyState& keys)
{
    return push(Posted { msg, keys, Route::Focus, true });
}

bool MessageQueue::post_pointer(const MSG& msg, const KeyState& keys)
{
    return push(Posted { msg, keys, Route::Pointer, true });
}

void MessageQueue::route_first_pointer()
{
    POINT screen;
    uint64_t sequence;
    {
        std::lock_guard lock(m_mutex);
        auto first = std::find_if(m_posted.begin(), m_posted.end(), [](const Posted& p) { return p.input; });
        if (first == m_posted.end() || first->route != Route::Pointer)
            return;
        screen = first->msg.pt;
        sequence = first->sequence;
    }
    POINT client {};
    HWND target = WindowManager::instance().pointer_target(screen, client);
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_posted.begin(), m_posted.end(), [&](const Posted& p) { return p.sequence == sequence; });
    if (it == m_posted.end() || it->route != Route::Pointer)
        return;
    if (!target) {
        m_posted.erase(it); // nothing under the stylus takes it
        return;
    }
    it->route = Route::None;
    it->msg.hwnd = target;
    it->msg.lParam = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(client.x)), static_cast<WORD>(static_cast<SHORT>(client.y)));
}

bool MessageQueue::post_front(const MSG& msg)
{
    return push(Posted { msg, std::nullopt, Route::None, false }, true);
}

bool MessageQueue::post_quit(int code)
{
    std::lock_guard lock(m_mutex);
    if (m_finished)
        return false;
    m_quit = code;
    signal_locked();
    return true;
}

void MessageQueue::wake()
{
    std::lock_guard lock(m_mutex);
    signal_locked();
}

uint64_t MessageQueue::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool MessageQueue::has_posted() const
{
    std::lock_guard lock(m_mutex);
    return !m_posted.empty() || !m_sent.empty() || m_quit.has_value();
}

UINT MessageQueue::queued_kinds() const
{
    std::lock_guard lock(m_mutex);
    UINT kinds = 0;
    if (!m_sent.empty())
        kinds |= QS_SENDMESSAGE;
    if (m_quit)
        kinds |= QS_POSTMESSAGE;
    for (const Posted& p : m_posted) {
        if (!p.input)
            kinds |= QS_POSTMESSAGE;
        else if (p.route == Route::Focus)
            kinds |= QS_KEY;
        else
            kinds |= p.msg.message == WM_MOUSEMOVE || p.msg.message == WM_NCMOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    }
    return kinds;
}

LRESULT MessageQueue::send_from_other_thread(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    MessageQueue& me = current();
    auto request = std::make_shared<Sent>(Sent { hwnd, message, wparam, lparam, 0, false, me.shared_from_this(), {} });
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return 0;
        m_sent.push_back(request);
        signal_locked();
    }
    while (true) {
        uint64_t seen = me.generation();
        {
            std::lock_guard lock(me.m_mutex);
            if (request->done)
                return request->result;
        }
        me.answer_sent_messages();
        {
            std::lock_guard lock(m_mutex);
            if (m_finished && !request->done)
                return 0;
        }
        std::unique_lock lock(me.m_mutex);
        if (request->done)
            return request->result;
        me.m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return me.m_generation != seen; });
    }
}

void MessageQueue::answer_sent_messages()
{
    while (true) {
        std::shared_ptr<Sent> request;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty())
                return;
            request = m_sent.front();
            m_sent.pop_front();
        }
        LRESULT result = 0;
        if (request->work)
            request->work();
        else
            result = WindowManager::instance().send(request->hwnd, request->message, request->wparam, request->lparam);
        std::lock_guard lock(request->sender->m_mutex);
        request->result = result;
        request->done = true;
        request->sender->signal_locked();
    }
}

bool MessageQueue::run_on_thread(std::function<void()> work, DWORD milliseconds)
{
    MessageQueue& me = current();
    auto request = std::make_shared<Sent>(Sent { nullptr, 0, 0, 0, 0, false, me.shared_from_this(), std::move(work) });
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return false;
        m_sent.push_back(request);
        signal_locked();
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    bool started = false;
    while (true) {
        {
            std::unique_lock lock(me.m_mutex);
            auto slice = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            if (me.m_changed.wait_until(lock, started ? slice : std::min(end, slice), [&] { return request->done; }))
                return true;
        }
        me.answer_sent_messages();
        if (started || std::chrono::steady_clock::now() < end)
            continue;
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_sent.begin(), m_sent.end(), request);
        if (it != m_sent.end()) {
            m_sent.erase(it); // not started: it never runs
            return false;
        }
        // Running now (a modal loop it opened may last): it finishes, and the caller waits for
        // it, holding no lock of this queue, whose thread goes on taking messages meanwhile.
        started = true;
    }
}

bool MessageQueue::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting && m_posted.empty() && m_sent.empty() && !m_quit;
}

bool MessageQueue::matches(const MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd)
            return false;
    } else if (hwnd && msg.hwnd != hwnd) {
        return false;
    }
    if (filter_min == 0 && filter_max == 0)
        return true;
    return msg.message >= filter_min && msg.message <= filter_max;
}

bool MessageQueue::take_posted(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove, bool input)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (it->input != input)
            continue;
        if (it->route == Route::Pointer)
            continue; // not routed until it is the first input
        if (it->route == Route::Focus) {
            // Keys go where the focus is when they are taken, not when they were pressed.
            auto& wm = WindowManager::instance();
            HWND target = wm.focus_window();
            it->msg.hwnd = target ? target : wm.active_window();
        }
        if (!matches(it->msg, hwnd, filter_min, filter_max))
            continue;
        msg = it->msg;
        if (remove) {
            if (it->keys)
                m_keys = *it->keys;
            m_posted.erase(it);
        }
        return true;
    }
    return false;
}

bool MessageQueue::take_quit(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove)
{
    std::lock_guard lock(m_mutex);
    if (!m_quit)
        return false;
    MSG quit {};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(*m_quit);
    quit.time = tick_now();
    if (!matches(quit, hwnd, filter_min, filter_max))
        return false;
    msg = quit;
    if (remove)
        m_quit.reset();
    return true;
}

bool MessageQueue::take_timer(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove)
{
    if (Clock::Get().Suspended())
        return false; // a sleeping device runs no timer; a due one fires once it resumes
    int64_t now = Clock::Get().Now();
    std::lock_guard lock(m_mutex);
    Timer* due = nullptr;
    for (Timer& t : m_timers) {
        if (t.due > now)
            continue;
        MSG candidate {};
        candidate.hwnd = t.hwnd;
        candidate.message = WM_TIMER;
        if (!matches(candidate, hwnd, filter_min, filter_max))
            continue;
        if (!due || t.due < due->due)
            due = &t;
    }
    if (!due)
        return false;
    msg = MSG {};
    msg.hwnd = due->hwnd;
    msg.message = WM_TIMER;
    msg.wParam = due->id;
    msg.lParam = reinterpret_cast<LPARAM>(due->procedure);
    msg.time = tick_now();
    if (remove)
        due->due = now + due->interval * kClockMillisecond;
    return true;
}

bool MessageQueue::take(MSG& msg, HWND hwnd, UINT filter_min, UINT filter_max, bool remove)
{
    answer_sent_messages();
    bool found = take_posted(msg, hwnd, filter_min, filter_max, remove, false);
    if (!found) {
        route_first_pointer();
        found = take_posted(msg, hwnd, filter_min, filter_max, remove, true);
    }
    if (!found)
        found = take_quit(msg, hwnd, filter_min, filter_max, remove);
    bool paint_wanted = hwnd != reinterpret_cast<HWND>(-1)
        && ((filter_min == 0 && filter_max == 0) || (WM_PAINT >= filter_min && WM_PAINT <= filter_max));
    if (!found && paint_wanted) {
        if (HWND target = WindowManager::instance().window_to_paint(m_thread_id, hwnd)) {
            msg = MSG {};
            msg.hwnd = target;
            msg.message = WM_PAINT;
            msg.time = tick_now();
            found = true;
        }
    }
    if (!found)
        found = take_timer(msg, hwnd, filter_min, filter_max, remove);
    if (found && remove)
        m_last = msg;
    return found;
}

bool MessageQueue::wait(uint64_t seen)
{
    for (bool slept = false;; slept = true) {
        int slice = display::Display::instance().serve(m_thread_id);
        std::unique_lock lock(m_mutex);
        if (m_generation != seen || !m_sent.empty())
            return slept;
        auto& clock = Clock::Get();
        std::optional<int64_t> next_timer;
        if (!clock.Suspended())
            for (const Timer& t : m_timers)
                next_timer = std::min(next_timer.value_or(t.due), t.due);
        if (next_timer && *next_timer <= clock.Now())
            return slept;
        // The next timer in host time (none while the device clock is held), and the backend's slice.
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (next_timer)
            deadline = clock.HostDeadline(*next_timer);
        if (slice >= 0) {
            auto serve_again = std::chrono::steady_clock::now() + std::chrono::milliseconds(slice);
            deadline = std::min(deadline.value_or(serve_again), serve_again);
        }
        m_waiting = true;
        if (!deadline)
            m_changed.wait(lock, [&] { return m_generation != seen; });
        else
            m_changed.wait_until(lock, *deadline, [&] { return m_generation != seen; });
        m_waiting = false;
        if (m_generation != seen)
            return true;
        if (next_timer && *next_timer <= clock.Now())
            return true;
    }
}

UINT_PTR MessageQueue::set_timer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    elapse = std::max<UINT>(elapse, 10);
    int64_t due = Clock::Get().Now() + elapse * kClockMillisecond;
    std::lock_guard lock(m_mutex);
    for (Timer& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            // Setting an existing timer again restarts it.
            t.interval = elapse;
            t.procedure = procedure;
            t.due = due;
            signal_locked();
            return hwnd && !id ? 1 : id;
        }
    }
    if (!hwnd) {
        do {
            ++m_next_timer_id;
        } while (std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == m_next_timer_id; }) || m_next_timer_id == 0);
        id = m_next_timer_id;
    }
    m_timers.push_back(Timer { hwnd, id, elapse, procedure, due });
    signal_locked();
    return hwnd && !id ? 1 : id;
}

bool MessageQueue::kill_timer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    // A WM_TIMER already taken with PM_NOREMOVE is not retracted, as on the platform.
    return true;
}

void MessageQueue::kill_timers_of(HWND hwnd)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

void MessageQueue::drop_messages_of(HWND hwnd)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_posted, [&](const Posted& p) { return p.msg.hwnd == hwnd; });
}

void MessageQueue::finish()
{
    std::deque<std::shared_ptr<Sent>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        pending.swap(m_sent);
        m_posted.clear();
        m_timers.clear();
        signal_locked();
    }
    for (auto& request : pending) {
        std::lock_guard lock(request->sender->m_mutex);
        request->done = true;
        request->sender->signal_locked();
    }
}

}
