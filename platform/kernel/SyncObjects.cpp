#include "kernel/SyncObjects.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <thread>

namespace platform {

namespace {

class Mutex : public Waitable {
public:
    ~Mutex() override { LeaveDeviceName(m_name); } // ends this process's share of a named mutex
    bool IsSignalled(DWORD thread) const override { return m_owner == 0 || m_owner == thread; }
    void Acquire(DWORD thread) override
    {
        m_owner = thread;
        ++m_count;
    }
    // Under WaitLock().
    bool Release(DWORD thread)
    {
        if (m_owner != thread || m_count == 0)
            return false;
        if (--m_count == 0)
            m_owner = 0;
        return true;
    }
    void set_name(DeviceName name) { m_name = std::move(name); }

private:
    DWORD m_owner { 0 };
    DWORD m_count { 0 };
    DeviceName m_name;
};

class Semaphore : public Waitable {
public:
    Semaphore(LONG count, LONG maximum) : m_count(count), m_maximum(maximum) { }
    bool IsSignalled(DWORD) const override { return m_count > 0; }
    void Acquire(DWORD) override { --m_count; }
    bool Release(LONG n, LONG* previous)
    {
        if (n <= 0 || m_count > m_maximum - n)
            return false;
        if (previous)
            *previous = m_count;
        m_count += n;
        return true;
    }

private:
    LONG m_count { 0 };
    LONG m_maximum { 0 };
};

// Named objects of this process; a name lives while a handle to its object is open.
std::mutex g_names_lock;
std::map<std::u16string, std::weak_ptr<Waitable>>& names()
{
    static auto* m = new std::map<std::u16string, std::weak_ptr<Waitable>>;
    return *m;
}

std::shared_ptr<Waitable> find_named(const std::u16string& name)
{
    auto it = names().find(name);
    return it == names().end() ? nullptr : it->second.lock();
}

// Names whose objects are gone go with them, so a process that makes objects of ever new names
// (one per timer, say) does not keep every name it ever used.
void add_named(const std::u16string& name, const std::shared_ptr<Waitable>& object)
{
    std::erase_if(names(), [](const auto& entry) { return entry.second.expired(); });
    names()[name] = object;
}

std::string hex_name(const std::u16string& name)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char16_t c : name)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(c >> shift) & 0xF];
    return out;
}

template<class T>
T* handle_object(HANDLE handle, std::shared_ptr<T>& keep)
{
    keep = LookupHandleAs<T>(handle);
    if (!keep)
        SetLastError(ERROR_INVALID_HANDLE);
    return keep.get();
}

}

DeviceName JoinDeviceName(const char* kind, const std::u16string& name, bool& existed,
                          const std::function<bool(int fd)>& first)
{
    DeviceName joined;
    existed = false;
    std::string run = RuntimeFolder();
    int guard = open((run + "/names.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (guard < 0)
        return joined;
    flock(guard, LOCK_EX); // no other process tests, joins or leaves meanwhile
    joined.path = run + "/" + kind + "-" + hex_name(name);
    joined.fd = open(joined.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (joined.fd >= 0) {
        existed = flock(joined.fd, LOCK_EX | LOCK_NB) != 0;
        if (!existed && first && !first(joined.fd)) {
            close(joined.fd);
            joined.fd = -1;
        } else {
            flock(joined.fd, LOCK_SH);
        }
    }
    flock(guard, LOCK_UN);
    close(guard);
    return joined;
}

void LeaveDeviceName(DeviceName& joined)
{
    if (joined.fd < 0)
        return;
    int guard = open((RuntimeFolder() + "/names.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (guard >= 0)
        flock(guard, LOCK_EX);
    // Only this process holds the name when its lock can become exclusive.
    if (guard >= 0 && flock(joined.fd, LOCK_EX | LOCK_NB) == 0)
        unlink(joined.path.c_str());
    close(joined.fd);
    joined.fd = -1;
    if (guard >= 0)
        close(guard);
}

bool SetNamedEvent(const std::u16string& name)
{
    std::shared_ptr<Waitable> object;
    {
        std::lock_guard<std::mutex> hold(g_names_lock);
        object = find_named(name);
    }
    auto event = std::dynamic_pointer_cast<Event>(object);
    if (!event)
        return false;
    std::lock_guard<std::mutex> hold(WaitLock());
    event->Set();
    NotifyWaiters();
    return true;
}

}

using namespace platform;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name)
{
    if (name && *name) {
        std::lock_guard<std::mutex> hold(g_names_lock);
        if (auto existing = find_named(name)) {
            if (!std::dynamic_pointer_cast<Event>(existing)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE h = AddHandle(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
        auto event = std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE);
        add_named(name, event);
        HANDLE h = AddHandle(event);
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE));
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(g_names_lock);
    auto existing = std::dynamic_pointer_cast<Event>(find_named(name));
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return AddHandle(existing);
}

BOOL EventModify(HANDLE handle, DWORD function)
{
    std::shared_ptr<Event> keep;
    Event* event = handle_object(handle, keep);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> hold(WaitLock());
    switch (function) {
    case EVENT_SET:
        event->Set();
        break;
    case EVENT_RESET:
        event->Reset();
        return TRUE;
    case EVENT_PULSE:
        // Releases the threads waiting now (one for an auto-reset event), then resets. Waiters
        // re-check under the lock, so a pulse only reaches those already inside a wait.
        event->Set();
        NotifyWaiters();
        WaitLock().unlock();
        std::this_thread::yield();
        WaitLock().lock();
        event->Reset();
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    NotifyWaiters();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return EventModify(event, EVENT_SET); }
BOOL ResetEvent(HANDLE event) { return EventModify(event, EVENT_RESET); }
BOOL PulseEvent(HANDLE event) { return EventModify(event, EVENT_PULSE); }

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name)
{
    std::shared_ptr<Mutex> mutex;
    bool existed = false;
    if (name && *name) {
        std::lock_guard<std::mutex> hold(g_names_lock);
        if (auto existing = find_named(name)) {
            mutex = std::dynamic_pointer_cast<Mutex>(existing);
            if (!mutex) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            mutex = std::make_shared<Mutex>();
            mutex->set_name(JoinDeviceName("mutex", name, existed));
            add_named(name, mutex);
        }
    } else {
        mutex = std::make_shared<Mutex>();
    }
    if (initial_owner && !existed) {
        std::lock_guard<std::mutex> hold(WaitLock());
        mutex->Acquire(GetCurrentThreadId());
    }
    HANDLE h = AddHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE handle)
{
    std::shared_ptr<Mutex> keep;
    Mutex* mutex = handle_object(handle, keep);
    if (!mutex)
        return FALSE;
    std::lock_guard<std::mutex> hold(WaitLock());
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    NotifyWaiters();
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count, LPCWSTR name)
{
    if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto semaphore = std::make_shared<Semaphore>(initial_count, maximum_count);
    if (name && *name) {
        std::lock_guard<std::mutex> hold(g_names_lock);
        if (auto existing = find_named(name)) {
            if (!std::dynamic_pointer_cast<Semaphore>(existing)) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            HANDLE h = AddHandle(existing);
            SetLastError(ERROR_ALREADY_EXISTS);
            return h;
        }
        add_named(name, semaphore);
    }
    SetLastError(ERROR_SUCCESS);
    return AddHandle(semaphore);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG release_count, LPLONG previous_count)
{
    std::shared_ptr<Semaphore> keep;
    Semaphore* semaphore = handle_object(handle, keep);
    if (!semaphore)
        return FALSE;
    std::lock_guard<std::mutex> hold(WaitLock());
    if (!semaphore->Release(release_count, previous_count)) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    NotifyWaiters();
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->implementation = new std::recursive_mutex;
    section->owner_thread = 0;
    section->recursion = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete static_cast<std::recursive_mutex*>(section->implementation);
    section->implementation = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    static_cast<std::recursive_mutex*>(section->implementation)->lock();
    section->owner_thread = GetCurrentThreadId();
    ++section->recursion;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!static_cast<std::recursive_mutex*>(section->implementation)->try_lock())
        return FALSE;
    section->owner_thread = GetCurrentThreadId();
    ++section->recursion;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->recursion == 0)
        section->owner_thread = 0;
    static_cast<std::recursive_mutex*>(section->implementation)->unlock();
}
