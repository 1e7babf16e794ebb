// The windows of the processes on one device root reach each other through here. Each process
// with windows listens on a datagram socket named after the device root and its process id, and
// leaves a marker file of that id in the root's run folder. HWND_BROADCAST posts to this
// process's top-level windows and sends one datagram to each other marker's socket, whose
// listener thread posts the message to its own windows (waking their threads' queues).
//
// Window handles are unique on the device: each process holds a slot of the root's table (a file
// of process ids, taken under a lock, a slot of an ended process taken again), and its handles
// carry the slot in their high bits. A post or an invalidation of another process's window goes
// to the process holding that handle's slot.
#pragma once

#include <win/types.h>

#include <cstdint>

#include <mutex>
#include <string>

namespace platform::user {

class BroadcastChannel {
public:
    static BroadcastChannel& instance();

    // Makes this process reachable (idempotent; follows a change of device root).
    void join();
    // Posts to every top-level window of every process (hidden and disabled ones too).
    void post_to_all(UINT message, WPARAM wparam, LPARAM lparam);
    void post_locally(UINT message, WPARAM wparam, LPARAM lparam);

    // This process's part of the window handles it makes on the current root (bits 20 to 30).
    uint32_t handle_prefix();
    // For a window of another process of the root: false when no live process holds its handle.
    bool post_to(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool invalidate(HWND hwnd, const RECT* rect, bool erase);

private:
    struct Datagram;
    static std::string folder();
    static std::string socket_name(const std::string& folder, int pid);
    void listen(int socket);
    bool send_to_owner(HWND hwnd, const Datagram& datagram);

    std::mutex m_mutex;
    int m_socket { -1 };
    std::string m_registered_folder;
    uint32_t m_prefix { 0 };
    unsigned m_prefix_generation { 0 };
};

}
