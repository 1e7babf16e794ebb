// The device-control listener of this process (see <platform/DeviceControl.h>). Commands that
// touch the UI run on the thread of the active window (else of the topmost top-level window),
// when that thread next looks at its queue, so they see what its own tests would see.
#pragma once

#include <mutex>
#include <string>

namespace platform::control {

class ControlServer {
public:
    static ControlServer& instance();

    // Makes this process reachable on the current device root (idempotent; follows a change of root).
    void join();

private:
    void accept_on(int socket);
    void serve(int connection);

    std::mutex m_mutex;
    std::string m_registered_folder;
};

// Runs one request line; the answer's text.
bool RunControlCommand(const std::string& line, std::string& answer);

}
