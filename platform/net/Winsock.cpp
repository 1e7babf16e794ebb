#include <winsock2.h>

// The device's ioctlsocket commands, taken before the host's ioctl header redefines the names.
constexpr uint32_t kDeviceNonBlocking = FIONBIO;
constexpr uint32_t kDevicePendingBytes = FIONREAD;

#include "devices/DeviceSimulator.h"
#include "kernel/Clock.h"
#include "kernel/FaultInjection.h"
#include "kernel/WakeCounter.h"
#include "net/HostSockets.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform::net {

namespace {

// One open socket. Its descriptor stays open (so its number cannot be given to a new socket)
// until the last thread using it lets go, even after closesocket.
class SocketEntry {
public:
    SocketEntry(int fd, int wake) : fd(fd), wake(wake) { }
    ~SocketEntry()
    {
        close(fd);
        close(wake);
    }
    void Close()
    {
        closed = true;
        host::Shutdown(fd, 2);
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one); // stays readable: wakes every waiter
    }
    const int fd;
    const int wake;
    std::atomic<bool> closed { false };
    std::atomic<bool> nonblocking { false };
};

std::mutex g_lock;
std::map<SOCKET, std::shared_ptr<SocketEntry>>& sockets()
{
    static auto* m = new std::map<SOCKET, std::shared_ptr<SocketEntry>>;
    return *m;
}
SOCKET g_next_socket = 0x100;
int g_startups = 0;

int fail(int error)
{
    WSASetLastError(error);
    return SOCKET_ERROR;
}

int error_from_errno(int e)
{
    switch (e) {
    case EWOULDBLOCK:
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEWOULDBLOCK; // a non-blocking connect under way, as the device reports it
    case EALREADY:
        return WSAEALREADY;
    case EINTR:
        return WSAEINTR;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

int fail_from_errno()
{
    return fail(error_from_errno(errno));
}

std::shared_ptr<SocketEntry> find(SOCKET s)
{
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = sockets().find(s);
    return it == sockets().end() ? nullptr : it->second;
}

bool started()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_startups > 0;
}

// The threads in a select with a time-out, each with an eventfd of its own: the time-out counts
// device time, so a change of the device clock makes them measure it again.
struct ClockWaiters {
    std::mutex lock;
    std::vector<int> fds;
};

ClockWaiters& clock_waiters()
{
    static auto* waiters = [] {
        auto* made = new ClockWaiters;
        Clock::Get().Watch([] {
            ClockWaiters& w = clock_waiters();
            std::lock_guard<std::mutex> hold(w.lock);
            const uint64_t one = 1;
            for (int fd : w.fds)
                [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
        });
        return made;
    }();
    return *waiters;
}

struct ThreadEventFd {
    int fd { eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) };
    ~ThreadEventFd() { close(fd); }
};

// The calling thread's place among the clock waiters, for the span of one select.
class ClockWaiter {
public:
    ClockWaiter()
    {
        ClockWaiters& w = clock_waiters();
        std::lock_guard<std::mutex> hold(w.lock);
        w.fds.push_back(fd());
    }
    ~ClockWaiter()
    {
        ClockWaiters& w = clock_waiters();
        std::lock_guard<std::mutex> hold(w.lock);
        w.fds.erase(std::find(w.fds.begin(), w.fds.end(), fd()));
    }
    ClockWaiter(const ClockWaiter&) = delete;
    ClockWaiter& operator=(const ClockWaiter&) = delete;

    int fd() const { return m_fd.fd; }
    void drain() const
    {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(fd(), &count, sizeof count);
    }

private:
    static inline thread_local ThreadEventFd m_fd;
};

// poll, with the wake-up counted when it had to sleep.
int poll_counted(pollfd* fds, nfds_t count, int timeout_ms)
{
    int n = poll(fds, count, 0);
    if (n != 0 || timeout_ms == 0)
        return n;
    n = poll(fds, count, timeout_ms);
    CountWake(WakeKind::Socket);
    return n;
}

// Waits until the socket is ready for `events` or closed. Returns false (error set) when it was
// closed meanwhile.
bool wait_for(const SocketEntry& entry, short events)
{
    for (;;) {
        pollfd fds[2] = { { entry.fd, events, 0 }, { entry.wake, POLLIN, 0 } };
        int n = poll_counted(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (entry.closed || (fds[1].revents & POLLIN)) {
            WSASetLastError(WSAEINTR);
            return false;
        }
        return true;
    }
}

bool read_address(const sockaddr* address, int length, uint32_t& ip, uint16_t& port)
{
    if (!address || length < static_cast<int>(sizeof(sockaddr_in)))
        return false;
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (in->sin_family != AF_INET)
        return false;
    ip = in->sin_addr.s_addr;
    port = in->sin_port;
    return true;
}

void write_address(uint32_t ip, uint16_t port, sockaddr* address, int* length)
{
    if (!address || !length || *length < static_cast<int>(sizeof(sockaddr_in)))
        return;
    sockaddr_in in {};
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.s_addr = ip;
    std::memcpy(address, &in, sizeof in);
    *length = sizeof in;
}

// getsockname and getpeername: `query` reads one end's address of the descriptor.
int socket_address(SOCKET s, int (*query)(int, uint32_t&, uint16_t&), sockaddr* address, int* length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    uint32_t ip;
    uint16_t port;
    if (query(entry->fd, ip, port) != 0)
        return fail_from_errno();
    if (!address || !length || *length < static_cast<int>(sizeof(sockaddr_in)))
        return fail(WSAEFAULT);
    write_address(ip, port, address, length);
    return 0;
}

SOCKET add_socket(int fd)
{
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        close(fd);
        fail(WSAEMFILE);
        return INVALID_SOCKET;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    SOCKET s = g_next_socket;
    g_next_socket += 4;
    sockets()[s] = std::make_shared<SocketEntry>(fd, wake);
    return s;
}

struct HostEntry {
    std::string name;
    std::vector<uint32_t> addresses;
    std::vector<char*> list;
    char* no_aliases[1] = { nullptr };
    hostent entry {};
};

thread_local HostEntry t_host;
thread_local char t_address_text[16];

}

}

using namespace platform;
using namespace platform::net;

int __WSAFDIsSet(SOCKET s, fd_set* set)
{
    for (u_int i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s)
            return 1;
    return 0;
}

int WSAStartup(WORD version, LPWSADATA data)
{
    if (LOBYTE(version) < 1)
        return WSAVERNOTSUPPORTED;
    if (data) {
        std::memset(data, 0, sizeof *data);
        data->wVersion = MAKEWORD(2, 2);
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "Winsock 2.2");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = 0xFFFF;
        data->iMaxUdpDg = 65467;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    ++g_startups;
    return 0;
}

int WSACleanup(void)
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_startups == 0) {
        WSASetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    --g_startups;
    return 0;
}

int WSAGetLastError(void)
{
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int error)
{
    SetLastError(static_cast<DWORD>(error));
}

SOCKET socket(int family, int type, int protocol)
{
    if (!started()) {
        fail(WSANOTINITIALISED);
        return INVALID_SOCKET;
    }
    if (family != AF_INET) {
        fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM && type != SOCK_DGRAM) {
        fail(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (auto error = platform::faults::TakeFailure(platform::faults::Call::Socket)) {
        fail(static_cast<int>(*error));
        return INVALID_SOCKET;
    }
    int fd = host::Socket(type, protocol);
    if (fd < 0) {
        fail_from_errno();
        return INVALID_SOCKET;
    }
    return add_socket(fd);
}

int closesocket(SOCKET s)
{
    std::shared_ptr<SocketEntry> entry;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = sockets().find(s);
        if (it == sockets().end())
            return fail(WSAENOTSOCK);
        entry = std::move(it->second);
        sockets().erase(it);
    }
    entry->Close();
    return 0;
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    uint32_t ip;
    uint16_t port;
    if (!read_address(address, length, ip, port))
        return fail(WSAEFAULT);
    if (entry->nonblocking)
        return host::Connect(entry->fd, ip, port) == 0 ? 0 : fail_from_errno();
    // A blocking connect waits where closesocket can wake it.
    fcntl(entry->fd, F_SETFL, fcntl(entry->fd, F_GETFL) | O_NONBLOCK);
    int r = host::Connect(entry->fd, ip, port);
    int error = r == 0 ? 0 : errno;
    if (r != 0 && error == EINPROGRESS) {
        if (!wait_for(*entry, POLLOUT))
            return SOCKET_ERROR;
        error = host::PendingError(entry->fd);
    }
    if (!entry->nonblocking)
        fcntl(entry->fd, F_SETFL, fcntl(entry->fd, F_GETFL) & ~O_NONBLOCK);
    return error == 0 ? 0 : fail(error_from_errno(error));
}

int bind(SOCKET s, const sockaddr* address, int length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    uint32_t ip;
    uint16_t port;
    if (!read_address(address, length, ip, port))
        return fail(WSAEFAULT);
    return host::Bind(entry->fd, ip, port) == 0 ? 0 : fail_from_errno();
}

int listen(SOCKET s, int backlog)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    return host::Listen(entry->fd, backlog) == 0 ? 0 : fail_from_errno();
}

SOCKET accept(SOCKET s, sockaddr* address, int* length)
{
    auto entry = find(s);
    if (!entry) {
        fail(WSAENOTSOCK);
        return INVALID_SOCKET;
    }
    for (;;) {
        if (!entry->nonblocking && !wait_for(*entry, POLLIN))
            return INVALID_SOCKET;
        uint32_t ip = 0;
        uint16_t port = 0;
        int fd = host::Accept(entry->fd, ip, port);
        if (fd < 0) {
            if (!entry->nonblocking && (errno == EAGAIN || errno == EINTR))
                continue;
            fail_from_errno();
            return INVALID_SOCKET;
        }
        write_address(ip, port, address, length);
        return add_socket(fd);
    }
}

int send(SOCKET s, const char* data, int length, int flags)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (length < 0 || (!data && length))
        return fail(WSAEFAULT);
    if (auto error = platform::faults::TakeFailure(platform::faults::Call::Send))
        return fail(static_cast<int>(*error));
    for (;;) {
        long n = host::Send(entry->fd, data, static_cast<size_t>(length), (flags & MSG_OOB) != 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN && !entry->nonblocking) {
            if (!wait_for(*entry, POLLOUT))
                return SOCKET_ERROR;
            continue;
        }
        return fail_from_errno();
    }
}

int recv(SOCKET s, char* data, int length, int flags)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (length < 0 || (!data && length))
        return fail(WSAEFAULT);
    for (;;) {
        if (!entry->nonblocking && !wait_for(*entry, POLLIN))
            return SOCKET_ERROR;
        long n = host::Receive(entry->fd, data, static_cast<size_t>(length), (flags & MSG_PEEK) != 0, (flags & MSG_OOB) != 0);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR || (errno == EAGAIN && !entry->nonblocking))
            continue;
        return fail_from_errno();
    }
}

int sendto(SOCKET s, const char* data, int length, int, const sockaddr* to, int to_length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    uint32_t ip;
    uint16_t port;
    if (!read_address(to, to_length, ip, port) || length < 0)
        return fail(WSAEFAULT);
    long n = host::SendTo(entry->fd, data, static_cast<size_t>(length), ip, port);
    return n >= 0 ? static_cast<int>(n) : fail_from_errno();
}

int recvfrom(SOCKET s, char* data, int length, int, sockaddr* from, int* from_length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (length < 0)
        return fail(WSAEFAULT);
    if (!entry->nonblocking && !wait_for(*entry, POLLIN))
        return SOCKET_ERROR;
    uint32_t ip = 0;
    uint16_t port = 0;
    long n = host::ReceiveFrom(entry->fd, data, static_cast<size_t>(length), ip, port);
    if (n < 0)
        return fail_from_errno();
    write_address(ip, port, from, from_length);
    return static_cast<int>(n);
}

int shutdown(SOCKET s, int how)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    return host::Shutdown(entry->fd, how) == 0 ? 0 : fail_from_errno();
}

int select(int, fd_set* readable, fd_set* writable, fd_set* failed, const timeval* timeout)
{
    struct Watch {
        SOCKET socket;
        std::shared_ptr<SocketEntry> entry;
        short events;
    };
    std::vector<Watch> watches;
    auto collect = [&](fd_set* set, short events) -> bool {
        if (!set)
            return true;
        for (u_int i = 0; i < set->fd_count; ++i) {
            SOCKET s = set->fd_array[i];
            auto it = std::find_if(watches.begin(), watches.end(), [&](const Watch& w) { return w.socket == s; });
            if (it != watches.end()) {
                it->events = static_cast<short>(it->events | events);
                continue;
            }
            auto entry = find(s);
            if (!entry)
                return false;
            watches.push_back({ s, std::move(entry), events });
        }
        return true;
    };
    if (!collect(readable, POLLIN) || !collect(writable, POLLOUT) || !collect(failed, POLLPRI))
        return fail(WSAENOTSOCK);
    if (watches.empty())
        return fail(WSAEINVAL);
    std::vector<pollfd> fds;
    for (const auto& w : watches)
        fds.push_back({ w.entry->fd, w.events, 0 });
    for (const auto& w : watches)
        fds.push_back({ w.entry->wake, POLLIN, 0 });
    // The time-out counts device time, as every wait's does.
    auto& clock = Clock::Get();
    const bool timed = timeout && (timeout->tv_sec || timeout->tv_usec);
    const int64_t deadline = timed
        ? clock.Now() + (static_cast<int64_t>(timeout->tv_sec) * 1000000 + timeout->tv_usec) * 1000
        : 0;
    std::optional<ClockWaiter> clock_waiter;
    if (timed) {
        clock_waiter.emplace();
        fds.push_back({ clock_waiter->fd(), POLLIN, 0 });
    }
    const nfds_t watched = timed ? fds.size() - 1 : fds.size();
    int n = poll(fds.data(), watched, 0);
    bool slept = false;
    while (n == 0 && (timed || !timeout)) {
        int wait_ms = -1;
        if (timed) {
            const int64_t left = deadline - clock.Now();
            if (left <= 0)
                break;
            if (auto host = clock.HostDeadline(deadline)) {
                auto ms = std::chrono::ceil<std::chrono::milliseconds>(*host - std::chrono::steady_clock::now()).count();
                wait_ms = static_cast<int>(std::clamp<int64_t>(ms, 0, INT32_MAX));
            }
        }
        slept = true;
        n = poll(fds.data(), fds.size(), wait_ms);
        if (n < 0 && errno == EINTR) {
            n = 0;
            continue;
        }
        if (timed && n > 0 && (fds.back().revents & POLLIN)) {
            clock_waiter->drain(); // the clock moved: look at the deadline again
            --n;
        }
    }
    if (slept)
        CountWake(WakeKind::Socket);
    if (n < 0)
        return fail_from_errno();
    for (size_t i = 0; i < watches.size(); ++i)
        if (watches[i].entry->closed || (fds[watches.size() + i].revents & POLLIN))
            return fail(WSAENOTSOCK); // closed by another thread while we waited
    if (readable)
        FD_ZERO(readable);
    if (writable)
        FD_ZERO(writable);
    if (failed)
        FD_ZERO(failed);
    int count = 0;
    for (size_t i = 0; i < watches.size(); ++i) {
        short got = fds[i].revents;
        const Watch& w = watches[i];
        bool error = (got & POLLERR) != 0;
        if ((w.events & POLLIN) && (got & (POLLIN | POLLHUP | POLLERR))) {
            FD_SET(w.socket, readable);
            ++count;
        }
        if ((w.events & POLLOUT) && (got & POLLOUT) && !error) {
            FD_SET(w.socket, writable);
            ++count;
        }
        // A failed connect and urgent data are reported as failures.
        if ((w.events & POLLPRI) && (got & (POLLPRI | POLLERR))) {
            FD_SET(w.socket, failed);
            ++count;
        }
    }
    return count;
}

int ioctlsocket(SOCKET s, long command, u_long* argument)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (!argument)
        return fail(WSAEFAULT);
    if (static_cast<uint32_t>(command) == kDeviceNonBlocking) {
        bool on = *argument != 0;
        int flags = fcntl(entry->fd, F_GETFL);
        fcntl(entry->fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
        entry->nonblocking = on;
        return 0;
    }
    if (static_cast<uint32_t>(command) == kDevicePendingBytes) {
        int pending = 0;
        if (ioctl(entry->fd, FIONREAD, &pending) != 0)
            return fail_from_errno();
        *argument = static_cast<u_long>(pending);
        return 0;
    }
    return fail(WSAEINVAL);
}

int setsockopt(SOCKET s, int level, int option, const char* value, int length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (!value || length < 0)
        return fail(WSAEFAULT);
    return host::SetOption(entry->fd, level, option, value, static_cast<size_t>(length)) == 0 ? 0 : fail_from_errno();
}

int getsockopt(SOCKET s, int level, int option, char* value, int* length)
{
    auto entry = find(s);
    if (!entry)
        return fail(WSAENOTSOCK);
    if (!value || !length || *length < 0)
        return fail(WSAEFAULT);
    size_t size = static_cast<size_t>(*length);
    if (host::GetOption(entry->fd, level, option, value, size) != 0)
        return fail_from_errno();
    if (level == SOL_SOCKET && option == SO_ERROR && size >= sizeof(int)) {
        int error;
        std::memcpy(&error, value, sizeof error);
        error = error ? error_from_errno(error) : 0;
        std::memcpy(value, &error, sizeof error);
    }
    *length = static_cast<int>(size);
    return 0;
}

int getsockname(SOCKET s, sockaddr* address, int* length)
{
    return socket_address(s, host::LocalAddress, address, length);
}

int getpeername(SOCKET s, sockaddr* address, int* length)
{
    return socket_address(s, host::PeerAddress, address, length);
}

hostent* gethostbyname(const char* name)
{
    if (!started()) {
        fail(WSANOTINITIALISED);
        return nullptr;
    }
    if (!name) {
        fail(WSAEFAULT);
        return nullptr;
    }
    // A simulated resolver that never replies: only a new mapping of the name ends the wait.
    while (DeviceSimulator::Get().HostLookupHangs(name))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    HostEntry& h = t_host;
    h.name = name;
    h.addresses.clear();
    if (auto mapped = DeviceSimulator::Get().HostAddress(name)) {
        h.addresses.push_back(*mapped);
    } else {
        int error = 0;
        h.addresses = host::Lookup(name, error);
        if (h.addresses.empty()) {
            fail(error == 2 ? WSATRY_AGAIN : error == 3 ? WSANO_RECOVERY : WSAHOST_NOT_FOUND);
            return nullptr;
        }
    }
    h.list.clear();
    for (auto& a : h.addresses)
        h.list.push_back(reinterpret_cast<char*>(&a));
    h.list.push_back(nullptr);
    h.entry.h_name = h.name.data();
    h.entry.h_aliases = h.no_aliases;
    h.entry.h_addrtype = AF_INET;
    h.entry.h_length = 4;
    h.entry.h_addr_list = h.list.data();
    return &h.entry;
}

int gethostname(char* name, int length)
{
    if (!name || length <= 0)
        return fail(WSAEFAULT);
    static const char kName[] = "Yarvo-Device";
    if (length < static_cast<int>(sizeof kName))
        return fail(WSAEFAULT);
    std::memcpy(name, kName, sizeof kName);
    return 0;
}

unsigned long inet_addr(const char* text)
{
    if (!text)
        return INADDR_NONE;
    uint32_t parts[4];
    int count = 0;
    const char* p = text;
    while (count < 4) {
        if (*p < '0' || *p > '9')
            return INADDR_NONE;
        uint32_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<uint32_t>(*p++ - '0');
            if (v > 255)
                return INADDR_NONE;
        }
        parts[count++] = v;
        if (*p != '.')
            break;
        ++p;
    }
    if (count != 4 || *p != 0)
        return INADDR_NONE;
    return htonl((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]);
}

char* inet_ntoa(in_addr address)
{
    const auto& b = address.S_un.S_un_b;
    snprintf(t_address_text, sizeof t_address_text, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
    return t_address_text;
}
