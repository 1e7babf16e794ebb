#include "user/BroadcastChannel.h"

#include "kernel/DeviceRoot.h"
#include "kernel/LocalSockets.h"
#include "user/WindowManager.h"

#include <windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace platform::user {

namespace {

constexpr uint32_t kMagic = 0x59424D32; // "YBM2"

enum Kind : uint32_t { kBroadcast, kPost, kInvalidate };
enum Flags : uint32_t { kWholeWindow = 1, kErase = 2 };

// Handles are slot << 20 | counter << 1: 2047 slots keep them below 2^31.
constexpr int kSlots = 2047;
constexpr int kSlotShift = 20;

bool alive(int pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}

std::string& slots_to_release()
{
    static auto* path = new std::string;
    return *path;
}

// Takes this process's slot in the table at `path` (the one it holds already, else the first
// free or left by an ended process); -1 when the table cannot be used or is full.
int claim_slot(const std::string& path)
{
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    flock(fd, LOCK_EX);
    std::array<int32_t, kSlots> pids {};
    ssize_t n = pread(fd, pids.data(), sizeof pids, 0);
    if (n < 0)
        n = 0;
    std::fill(pids.begin() + n / static_cast<ssize_t>(sizeof(int32_t)), pids.end(), 0);
    const int32_t me = getpid();
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (pids[static_cast<size_t>(i)] == me)
            slot = i;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (!alive(pids[static_cast<size_t>(i)]))
            slot = i;
    if (slot >= 0 && pids[static_cast<size_t>(slot)] != me
        && pwrite(fd, &me, sizeof me, static_cast<off_t>(slot) * static_cast<off_t>(sizeof me)) != sizeof me)
        slot = -1;
    flock(fd, LOCK_UN);
    close(fd);
    return slot;
}

// Gives the slot back when the process ends normally (an ended process's slot is taken again anyway).
void release_slot()
{
    const std::string& path = slots_to_release();
    if (path.empty())
        return;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    flock(fd, LOCK_EX);
    std::array<int32_t, kSlots> pids {};
    ssize_t n = pread(fd, pids.data(), sizeof pids, 0);
    const int32_t me = getpid(), none = 0;
    for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(int32_t)); ++i)
        if (pids[static_cast<size_t>(i)] == me)
            (void)!pwrite(fd, &none, sizeof none, static_cast<off_t>(i) * static_cast<off_t>(sizeof none));
    flock(fd, LOCK_UN);
    close(fd);
}

// The live process holding a handle's slot in the table at `path`; 0 when none.
int slot_owner(const std::string& path, uint32_t handle)
{
    uint32_t slot = handle >> kSlotShift;
    if (slot == 0 || slot > static_cast<uint32_t>(kSlots))
        return 0;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    flock(fd, LOCK_SH);
    int32_t pid = 0;
    if (pread(fd, &pid, sizeof pid, static_cast<off_t>(slot - 1) * static_cast<off_t>(sizeof pid)) != sizeof pid)
        pid = 0;
    flock(fd, LOCK_UN);
    close(fd);
    return alive(pid) ? pid : 0;
}

std::string& marker_to_remove()
{
    static auto* path = new std::string;
    return *path;
}

}

struct BroadcastChannel::Datagram {
    uint32_t magic;
    uint32_t kind;
    uint32_t target; // the window, for kPost and kInvalidate
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    int32_t rect[4];
    uint32_t flags;
};

BroadcastChannel& BroadcastChannel::instance()
{
    static auto* channel = new BroadcastChannel;
    return *channel;
}

std::string BroadcastChannel::folder()
{
    std::string path = RuntimeFolder() + "/windows";
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

std::string BroadcastChannel::socket_name(const std::string& folder, int pid)
{
    return "yarvo-windows-" + std::to_string(std::hash<std::string> {}(folder)) + "-" + std::to_string(pid);
}

void BroadcastChannel::join()
{
    std::string where = folder();
    std::lock_guard lock(m_mutex);
    if (m_socket >= 0 && where == m_registered_folder)
        return;
    if (m_socket < 0) {
        int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return;
        socklen_t length;
        sockaddr_un address = AbstractSocketAddress(socket_name(where, getpid()), length);
        if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            close(s);
            return;
        }
        m_socket = s;
        std::thread([this, s] { listen(s); }).detach();
        std::atexit([] {
            if (!marker_to_remove().empty())
                unlink(marker_to_remove().c_str());
        });
    } else {
        // The device root changed under this process: listen under the new root's name too.
        int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        socklen_t length;
        sockaddr_un address = AbstractSocketAddress(socket_name(where, getpid()), length);
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            if (s >= 0)
                close(s);
            return;
        }
        std::thread([this, s] { listen(s); }).detach();
    }
    std::string marker = where + "/" + std::to_string(getpid());
    std::ofstream(marker) << getpid() << "\n";
    m_registered_folder = where;
    marker_to_remove() = marker;
}

void BroadcastChannel::listen(int socket)
{
    while (true) {
        Datagram d {};
        ssize_t n = recv(socket, &d, sizeof(d), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (n != sizeof(d) || d.magic != kMagic)
            continue;
        HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(d.target));
        if (d.kind == kBroadcast) {
            post_locally(d.message, static_cast<WPARAM>(d.wparam), static_cast<LPARAM>(d.lparam));
        } else if (d.kind == kPost) {
            WindowManager::instance().post(target, d.message, static_cast<WPARAM>(d.wparam), static_cast<LPARAM>(d.lparam));
        } else if (d.kind == kInvalidate && IsWindow(target)) {
            RECT area { d.rect[0], d.rect[1], d.rect[2], d.rect[3] };
            InvalidateRect(target, (d.flags & kWholeWindow) ? nullptr : &area, (d.flags & kErase) ? TRUE : FALSE);
        }
    }
}

void BroadcastChannel::post_to_all(UINT message, WPARAM wparam, LPARAM lparam)
{
    post_locally(message, wparam, lparam);
    std::string where = folder();
    int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    Datagram d { kMagic, kBroadcast, 0, message, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam), {}, 0 };
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
        std::string name = entry.path().filename().string();
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        if (!end || *end || pid <= 0 || pid == getpid())
            continue;
        socklen_t length;
        sockaddr_un address = AbstractSocketAddress(socket_name(where, static_cast<int>(pid)), length);
        if (sendto(s, &d, sizeof(d), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), length) < 0 && errno == ECONNREFUSED)
            unlink(entry.path().c_str()); // that process has ended
    }
    close(s);
}

void BroadcastChannel::post_locally(UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& wm = WindowManager::instance();
    for (HWND top : wm.top_level_windows())
        wm.post(top, message, wparam, lparam);
}

uint32_t BroadcastChannel::handle_prefix()
{
    unsigned generation = DeviceRootGeneration();
    std::unique_lock lock(m_mutex);
    if (m_prefix && generation == m_prefix_generation)
        return m_prefix;
    lock.unlock();
    std::string path = folder() + "/slots";
    lock.lock();
    int slot = claim_slot(path);
    if (slot < 0) {
        // No table to share: the process id picks the slot, as unique as it can be.
        slot = static_cast<int>(static_cast<uint32_t>(getpid()) % kSlots);
    } else {
        if (slots_to_release().empty())
            std::atexit(release_slot);
        release_slot(); // the last root's slot, if the root moved
        slots_to_release() = path;
    }
    m_prefix = static_cast<uint32_t>(slot + 1) << kSlotShift;
    m_prefix_generation = generation;
    return m_prefix;
}

bool BroadcastChannel::send_to_owner(HWND hwnd, const Datagram& datagram)
{
    std::string where = folder();
    int pid = slot_owner(where + "/slots", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)));
    if (pid == 0 || pid == getpid())
        return false;
    int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    socklen_t length;
    sockaddr_un address = AbstractSocketAddress(socket_name(where, pid), length);
    bool sent = sendto(s, &datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&address), length) == sizeof datagram;
    close(s);
    return sent;
}

bool BroadcastChannel::post_to(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (value > 0xFFFFFFFFu)
        return false;
    Datagram d { kMagic, kPost, static_cast<uint32_t>(value), message, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam), {}, 0 };
    return send_to_owner(hwnd, d);
}

bool BroadcastChannel::invalidate(HWND hwnd, const RECT* rect, bool erase)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (value > 0xFFFFFFFFu)
        return false;
    Datagram d { kMagic, kInvalidate, static_cast<uint32_t>(value), 0, 0, 0, {}, erase ? kErase : 0u };
    if (rect) {
        d.rect[0] = rect->left;
        d.rect[1] = rect->top;
        d.rect[2] = rect->right;
        d.rect[3] = rect->bottom;
    } else {
        d.flags |= kWholeWindow;
    }
    return send_to_owner(hwnd, d);
}

}
