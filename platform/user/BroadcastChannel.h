// Messages posted to HWND_BROADCAST reach the top-level windows of every process on the device
// root. Each process with windows listens on a datagram socket named after the device root and
// its process id, and leaves a marker file of that id in the root's run folder; a broadcast posts
// to this process's windows and sends one datagram to each other marker's socket, whose listener
// thread posts the message to its own windows (waking their threads' queues).
#pragma once

#include <win/types.h>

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

private:
    static std::string folder();
    static std::string socket_name(const std::string& folder, int pid);
    void listen(int socket);

    std::mutex m_mutex;
    int m_socket { -1 };
    std::string m_registered_folder;
};

}
