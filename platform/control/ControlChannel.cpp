#include "control/ControlChannel.h"

#include "kernel/DeviceRoot.h"
#include "kernel/LocalSockets.h"

#include <filesystem>
#include <functional>

namespace platform::control {

std::string ControlFolder()
{
    std::string path = RuntimeFolder() + "/control";
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

sockaddr_un ControlAddress(const std::string& folder, int pid, socklen_t& length)
{
    return AbstractSocketAddress("yarvo-control-" + std::to_string(std::hash<std::string> {}(folder)) + "-" + std::to_string(pid), length);
}

std::string FrameAnswer(bool ok, const std::string& text)
{
    return std::string(ok ? "ok " : "error ") + std::to_string(text.size()) + "\n" + text;
}

}
