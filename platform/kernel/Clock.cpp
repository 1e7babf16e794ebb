#include "kernel/Clock.h"
#include "kernel/DeviceRoot.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>

namespace platform {

// The clock as every process of the root sees it. Device time is `elapsed` at the host's steady
// time `anchor`, and goes on with the host's while running. `sequence` is odd while a writer
// changes the rest (readers try again) and is the word the processes' watchers sleep on.
struct Clock::State {
    uint32_t magic;
    std::atomic<uint32_t> sequence;
    std::atomic<int32_t> simulated; // the UTC clock counts from `utc`, else it is the host's
    std::atomic<int32_t> running;
    std::atomic<int64_t> anchor;    // host steady ns
    std::atomic<int64_t> elapsed;   // device ns at the anchor
    std::atomic<int64_t> utc;       // UTC (100 ns) at the anchor, when simulated
    std::atomic<int64_t> tick_offset; // tick count minus device ms
    std::atomic<int32_t> suspended; // the device sleeps: timers wait, wake-ups still come
};

namespace {

constexpr uint32_t kMagic = 0x594B4C31; // "YKL1"
static_assert(std::atomic<int64_t>::is_always_lock_free, "the clock is read lock-free across processes");

int64_t host_steady()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int64_t host_utc()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return 116444736000000000LL + static_cast<int64_t>(now.tv_sec) * 10000000 + now.tv_nsec / 100;
}

void futex_wake(std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

void futex_wait(std::atomic<uint32_t>& word, uint32_t seen)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, nullptr, nullptr, 0);
}

// `earliest`: the device time this process has already seen, so that waits begun on another
// root's clock are not held back when a fresh root's clock starts behind it.
void initialise(Clock::State& s, int64_t earliest)
{
    int64_t now = host_steady();
    s.simulated = 0;
    s.running = 1;
    s.anchor = now;
    s.elapsed = std::max(now, earliest); // device time starts out as the host's steady time
    s.utc = 0;
    s.tick_offset = 0;
    s.suspended = 0;
    s.magic = kMagic;
}

// A consistent copy of the shared fields.
struct Snapshot {
    bool simulated;
    bool running;
    int64_t anchor;
    int64_t elapsed;
    int64_t utc;
    int64_t tick_offset;
    bool suspended;

    int64_t now(int64_t steady) const { return running ? elapsed + (steady - anchor) : elapsed; }
};

Snapshot read(const Clock::State& s)
{
    for (;;) {
        uint32_t before = s.sequence.load(std::memory_order_acquire);
        if (before & 1) {
            std::this_thread::yield();
            continue;
        }
        Snapshot snap { s.simulated.load(std::memory_order_relaxed) != 0, s.running.load(std::memory_order_relaxed) != 0,
                        s.anchor.load(std::memory_order_relaxed), s.elapsed.load(std::memory_order_relaxed),
                        s.utc.load(std::memory_order_relaxed), s.tick_offset.load(std::memory_order_relaxed),
                        s.suspended.load(std::memory_order_relaxed) != 0 };
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s.sequence.load(std::memory_order_relaxed) == before)
            return snap;
    }
}

}

Clock& Clock::Get()
{
    static auto* clock = new Clock;
    return *clock;
}

Clock::State* Clock::Map(int64_t earliest)
{
    std::string path = RuntimeFolder() + "/clock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    flock(fd, LOCK_EX); // the first process of the root sets it up, the others wait for that
    struct stat st {};
    bool fresh = fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(State));
    if (fresh && ftruncate(fd, sizeof(State)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, sizeof(State), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto* s = static_cast<State*>(memory);
    if (s->magic != kMagic)
        initialise(*s, earliest);
    flock(fd, LOCK_UN);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = fd;
    return s;
}

Clock::State& Clock::state()
{
    const Published* published = m_published.load(std::memory_order_acquire);
    if (published && published->generation == DeviceRootGeneration()) [[likely]]
        return *published->state;
    return Remap();
}

// Out of line: every clock reading passes through state(), and almost none has to map a root.
Clock::State& Clock::Remap()
{
    unsigned generation = DeviceRootGeneration();
    std::unique_lock<std::mutex> hold(m_map_lock);
    if (m_state && generation == m_root_generation)
        return *m_state;
    State* previous = m_state;
    int64_t earliest = previous ? read(*previous).now(host_steady()) : 0;
    State* mapped = Map(earliest);
    if (!mapped) {
        // A root where nothing can be written still has a clock, this process's own.
        mapped = new State {};
        initialise(*mapped, earliest);
    }
    m_state = mapped;
    m_root_generation = generation;
    m_publications.push_back(std::make_unique<Published>(Published { mapped, generation }));
    m_published.store(m_publications.back().get(), std::memory_order_release);
    hold.unlock();
    if (previous) {
        // Mappings stay: a waiter may still hold one. Moving the old root's word wakes the
        // watcher, which lets the waiters look again (not from here: a waiter may hold its lock).
        previous->sequence.fetch_add(2);
        futex_wake(previous->sequence);
    }
    return *mapped;
}

int64_t Clock::Now()
{
    return read(state()).now(host_steady());
}

int64_t Clock::UtcTicks()
{
    const State& s = state();
    // Following the host, as it mostly does, the one flag says all: no copy of the rest is needed.
    if (!s.simulated.load(std::memory_order_acquire))
        return host_utc();
    Snapshot snap = read(s);
    if (!snap.simulated)
        return host_utc();
    int64_t now = snap.now(host_steady());
    return snap.utc + (now - snap.elapsed) / 100;
}

DWORD Clock::TickCount()
{
    Snapshot snap = read(state());
    int64_t ms = snap.now(host_steady()) / kClockMillisecond + snap.tick_offset;
    return static_cast<DWORD>(static_cast<uint64_t>(ms)); // wraps, as on the device
}

bool Clock::Running()
{
    return read(state()).running;
}

bool Clock::Suspended()
{
    return read(state()).suspended;
}

std::optional<std::chrono::steady_clock::time_point> Clock::HostDeadline(int64_t device_time)
{
    Snapshot snap = read(state());
    if (!snap.running)
        return std::nullopt;
    int64_t host = snap.anchor + (device_time - snap.elapsed);
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(host));
}

// Re-anchors the clock at this instant, lets `change` edit the copy, and publishes it to every
// process of the root.
template<class Change>
void Clock::Modify(Change change)
{
    {
        State& s = state();
        std::lock_guard<std::mutex> hold(m_write_lock);
        int fd;
        {
            std::lock_guard<std::mutex> map(m_map_lock);
            fd = &s == m_state ? m_fd : -1;
        }
        if (fd >= 0)
            flock(fd, LOCK_EX);
        int64_t steady = host_steady();
        Snapshot snap = read(s);
        int64_t now = snap.now(steady);
        Snapshot next = snap;
        next.utc = snap.simulated ? snap.utc + (now - snap.elapsed) / 100 : host_utc();
        next.anchor = steady;
        next.elapsed = now;
        change(next);
        s.sequence.fetch_add(1, std::memory_order_acq_rel);
        std::atomic_thread_fence(std::memory_order_release);
        s.simulated.store(next.simulated ? 1 : 0, std::memory_order_relaxed);
        s.running.store(next.running ? 1 : 0, std::memory_order_relaxed);
        s.anchor.store(next.anchor, std::memory_order_relaxed);
        s.elapsed.store(next.elapsed, std::memory_order_relaxed);
        s.utc.store(next.utc, std::memory_order_relaxed);
        s.tick_offset.store(next.tick_offset, std::memory_order_relaxed);
        s.suspended.store(next.suspended ? 1 : 0, std::memory_order_relaxed);
        s.sequence.fetch_add(1, std::memory_order_release);
        futex_wake(s.sequence);
        if (fd >= 0)
            flock(fd, LOCK_UN);
    }
    Changed(); // at once here; the other processes' watchers see the word move
}

void Clock::Set(int64_t utc_ticks, bool running)
{
    Modify([&](Snapshot& c) {
        c.simulated = true;
        c.running = running;
        c.utc = utc_ticks;
    });
}

void Clock::Advance(int64_t milliseconds)
{
    Modify([&](Snapshot& c) {
        c.simulated = true; // the host's UTC clock cannot be moved on
        c.utc += milliseconds * 10000;
        c.elapsed += milliseconds * kClockMillisecond;
    });
}

void Clock::SetRunning(bool running)
{
    Modify([&](Snapshot& c) {
        if (!running)
            c.simulated = true; // held at the host's time of now
        c.running = running;
    });
}

void Clock::UseHost()
{
    Modify([&](Snapshot& c) {
        // Device time keeps counting from where it stands, so no wait jumps.
        c.simulated = false;
        c.running = true;
    });
}

bool Clock::SetSuspended(bool suspended)
{
    bool was = false;
    Modify([&](Snapshot& c) {
        was = c.suspended;
        c.suspended = suspended;
    });
    return was;
}

void Clock::SetTickCount(DWORD value)
{
    Modify([&](Snapshot& c) { c.tick_offset = static_cast<int64_t>(value) - c.elapsed / kClockMillisecond; });
}

void Clock::Watch(void (*wake)())
{
    std::lock_guard<std::mutex> hold(m_watch_lock);
    m_watchers.push_back(wake);
    if (!m_watcher_started) {
        m_watcher_started = true;
        std::thread([this] { RunWatcher(); }).detach();
    }
}

void Clock::Changed()
{
    std::vector<void (*)()> watchers;
    {
        std::lock_guard<std::mutex> hold(m_watch_lock);
        watchers = m_watchers;
    }
    for (auto wake : watchers)
        wake();
}

// Sleeps on the root's word; each time it moves (another process changed the clock, or this one
// went to another root) the waiters look again.
void Clock::RunWatcher()
{
    // A change another process made after the first waiter looked but before this thread first
    // read the word would go unseen and leave that waiter asleep: the waiters look once at start.
    bool started = false;
    for (;;) {
        State& s = state();
        uint32_t seen = s.sequence.load();
        {
            std::lock_guard<std::mutex> hold(m_map_lock);
            if (&s != m_state)
                continue;
        }
        if (!started) {
            started = true;
            Changed();
        }
        futex_wait(s.sequence, seen);
        if (s.sequence.load() != seen)
            Changed();
    }
}

}
