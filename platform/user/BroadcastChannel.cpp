#include "user/BroadcastChannel.h"

#include "kernel/DeviceRoot.h"
#include "kernel/LocalSockets.h"
#include "user/WindowManager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace platform::user {

namespace {

constexpr uint32_t kMagic = 0x59424D31; // "YBM1"

struct Datagram {
    uint32_t magic;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
};

std::string& marker_to_remove()
{
    static auto* path = new std::string;
    return *path;
}

}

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
        if (n == sizeof(d) && d.magic == kMagic)
            post_locally(d.message, static_cast<WPARAM>(d.wparam), static_cast<LPARAM>(d.lparam));
    }
}

void BroadcastChannel::post_to_all(UINT message, WPARAM wparam, LPARAM lparam)
{
    post_locally(message, wparam, lparam);
    std::string where = folder();
    int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    Datagram d { kMagic, message, static_cast<uint64_t>(wparam), static_cast<int64_t>(lparam) };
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

}
