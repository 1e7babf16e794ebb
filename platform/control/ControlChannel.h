// Where a process of the device root listens for device control: an abstract stream socket
// named after the root's control folder and the process id, and a marker file of that id in the
// folder (holding the program's file name) by which clients find it.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

namespace platform::control {

std::string ControlFolder();
sockaddr_un ControlAddress(const std::string& folder, int pid, socklen_t& length);

// Answers are "ok <length>\n" or "error <length>\n" followed by that many bytes.
std::string FrameAnswer(bool ok, const std::string& text);

}
