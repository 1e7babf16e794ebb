#include "control/ControlChannel.h"
#include "display/Screen.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <platform/DeviceControl.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform::control {

namespace {

std::u16string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return WideFromUtf8(out);
}

std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// The file name of the program a process runs, as the server writes it into its marker.
std::string RunningProgram(int pid)
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return error ? std::string() : exe.filename().string();
}

}

std::vector<Process> Processes()
{
    std::vector<Process> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ControlFolder(), error)) {
        std::string name = entry.path().filename().string();
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        if (!end || *end || pid <= 0 || kill(static_cast<pid_t>(pid), 0) != 0)
            continue; // not a marker, or its process has ended
        Process p;
        p.pid = static_cast<int>(pid);
        std::ifstream(entry.path()) >> p.program;
        // A marker left by a killed program may name a pid that another process has since taken.
        if (RunningProgram(p.pid) != p.program)
            continue;
        found.push_back(p);
    }
    return found;
}

int StartHomeScreen(const std::string& platform_type)
{
    const std::string program = PlatformProgramPath("home.exe");
    const display::ScreenConfig& screen = display::Screen();
    std::vector<std::string> environment {
        "DEVICE_ROOT=" + DeviceRoot(),
        "DEVICE_SCREEN=" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + "@" + std::to_string(screen.dpi) + ":"
            + platform_type,
    };
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DEVICE_ROOT=", 12) != 0 && std::strncmp(*entry, "DEVICE_SCREEN=", 14) != 0)
            environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string argument0 = program;
    char* argv[] = { argument0.data(), nullptr };
    pid_t pid = -1;
    if (program.empty() || posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return static_cast<int>(pid);
}

Client::Client(int pid, DWORD milliseconds)
{
    std::string folder = ControlFolder();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return;
        socklen_t length;
        sockaddr_un address = ControlAddress(folder, pid, length);
        if (connect(s, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            m_socket = s;
            return;
        }
        close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
}

Client::~Client()
{
    if (m_socket >= 0)
        close(m_socket);
}

Reply Client::Call(const std::string& request)
{
    Reply reply;
    if (m_socket < 0 || request.find('\n') != std::string::npos) {
        reply.text = m_socket < 0 ? "not connected" : "a request is one line";
        return reply;
    }
    std::string line = request + "\n";
    for (size_t sent = 0; sent < line.size();) {
        ssize_t n = send(m_socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            reply.text = "connection lost";
            return reply;
        }
        sent += static_cast<size_t>(n);
    }
    // "ok <length>\n" or "error <length>\n", then the text.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_answer_wait);
    bool timed_out = false;
    auto fill = [&](size_t wanted) {
        char buffer[4096];
        while (m_pending.size() < wanted) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd ready { m_socket, POLLIN, 0 };
            int polled = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0) {
                timed_out = true;
                return false;
            }
            ssize_t n = polled < 0 ? -1 : recv(m_socket, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            m_pending.append(buffer, static_cast<size_t>(n));
        }
        return true;
    };
    auto lost = [&] {
        reply.text = timed_out ? "no answer within " + std::to_string(m_answer_wait) + " ms" : "connection lost";
        close(m_socket);
        m_socket = -1;
        m_pending.clear();
        return reply;
    };
    size_t end;
    while ((end = m_pending.find('\n')) == std::string::npos)
        if (!fill(m_pending.size() + 1))
            return lost();
    std::istringstream head(m_pending.substr(0, end));
    std::string status;
    size_t length = 0;
    head >> status >> length;
    m_pending.erase(0, end + 1);
    if (!fill(length))
        return lost();
    reply.ok = status == "ok";
    reply.text = m_pending.substr(0, length);
    m_pending.erase(0, length);
    return reply;
}

bool Client::Tap(int x, int y)
{
    return Call("tap " + std::to_string(x) + " " + std::to_string(y)).ok;
}

bool Client::Key(UINT virtual_key)
{
    return Call("key " + hex(virtual_key)).ok;
}

bool Client::Text(const std::u16string& text)
{
    if (text.find_first_of(u"\r\n") != std::u16string::npos)
        return false;
    return Call("text " + Utf8FromWide(text)).ok;
}

bool Client::WaitIdle(DWORD milliseconds)
{
    return Call("idle " + std::to_string(milliseconds)).ok;
}

std::vector<WindowInfo> Client::Windows()
{
    std::vector<WindowInfo> windows;
    Reply reply = Call("windows");
    if (!reply.ok)
        return windows;
    std::istringstream lines(reply.text);
    for (std::string line; std::getline(lines, line);) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::istringstream fields(line.substr(0, tab));
        WindowInfo w;
        unsigned long long handle = 0;
        int visible = 0, enabled = 0, focus = 0;
        long l = 0, t = 0, r = 0, b = 0;
        std::string class_name;
        fields >> w.depth >> std::hex >> handle >> std::dec >> visible >> enabled >> focus >> l >> t >> r >> b;
        std::getline(fields >> std::ws, class_name);
        w.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
        w.visible = visible != 0;
        w.enabled = enabled != 0;
        w.focus = focus != 0;
        w.rect = RECT { static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b) };
        w.class_name = unescape(class_name);
        w.text = unescape(line.substr(tab + 1));
        windows.push_back(std::move(w));
    }
    return windows;
}

COLORREF Client::Pixel(int x, int y)
{
    Reply reply = Call("pixel " + std::to_string(x) + " " + std::to_string(y));
    if (!reply.ok || reply.text.size() != 6)
        return 0xFFFFFFFF;
    unsigned long rgb = std::strtoul(reply.text.c_str(), nullptr, 16);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::vector<std::string> Client::Records(const std::string& device)
{
    std::vector<std::string> texts;
    Reply reply = Call(device.empty() ? "records" : "records " + device);
    std::istringstream lines(reply.text);
    for (std::string line; std::getline(lines, line);) {
        // "<tick> <device> <text>": only the text, for comparing with a table.
        size_t first = line.find(' ');
        size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second != std::string::npos)
            texts.push_back(line.substr(second + 1));
    }
    return texts;
}

}
