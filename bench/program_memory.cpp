// The memory of Yarvo.exe as a user runs it: signed in to the development server as "bench" (10,000
// contacts, 200 groups) with 1,000 messages of a few hundred bytes from one contact waiting, then
// with that contact's chat of 1,000 messages open, beside the raw size of that data (the profile's
// bytes and the messages' bodies). The program runs as its own process on a device root of the
// run's own; the counters are its resident set signed in, with the chat open, and its peak.
#include "../connection/tests/HostSockets.h"
#include "OwnDeviceRoot.h"
#include "RosterProfile.h"
#include "RosterServer.h"

#include <api/Api.h>
#include <api/Library.h>
#include <platform/DeviceControl.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kMessages = 1000;
constexpr const char* kSender = "user100000";
constexpr const char16_t* kSenderName = u"User 100000";

bool g_failed = false;

// A field of /proc/<pid>/status in kilobytes ("VmRSS", "VmHWM"), or -1.
long StatusKilobytes(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

bool WaitFor(const std::function<bool()>& condition, int seconds = 300)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string Control(const std::string& request)
{
    return hostsockets::ExchangeLine(RosterServer::Instance().ControlPort(), request);
}

// Yarvo.exe in the program folder of the device root (its own path must lie inside the root),
// signed in as "bench" to the server; killed at the end.
class Program {
public:
    Program()
    {
        namespace fs = std::filesystem;
        const fs::path root = std::getenv("DEVICE_ROOT");
        const fs::path folder = root / "Program Files" / "Yarvo";
        fs::create_directories(folder);
        std::error_code linked;
        fs::create_hard_link(fs::path(YARVO_PROGRAM_DIR) / "Yarvo.exe", folder / "Yarvo.exe", linked);
        if (linked)
            fs::copy_file(fs::path(YARVO_PROGRAM_DIR) / "Yarvo.exe", folder / "Yarvo.exe",
                          fs::copy_options::overwrite_existing);
        for (const char* file : { "libplatform.so", "api.dll", "connection.dll", "0409.lang" })
            if (!fs::exists(folder / file))
                fs::create_symlink(fs::path(YARVO_PROGRAM_DIR) / file, folder / file);
        QV_SetSettingString("connection.user", "bench");
        QV_SetSettingString("connection.pass", "bench");
        QV_API_Cleanup(); // written to the device's registry for the program to read

        std::string program = (folder / "Yarvo.exe").string();
        std::string host = "127.0.0.1:" + std::to_string(RosterServer::Instance().Port());
        const char* argv[] = { program.c_str(), "-host", host.c_str(), nullptr };
        if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            m_pid = 0;
        if (m_pid > 0)
            m_device = std::make_unique<platform::control::Client>(m_pid, 60000);
    }
    ~Program()
    {
        m_device.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Started() const { return m_device && m_device->connected(); }
    pid_t Pid() const { return m_pid; }
    platform::control::Client& Device() { return *m_device; }

    bool WindowShown(const std::u16string& title)
    {
        for (const auto& window : m_device->Windows())
            if (window.depth == 0 && window.visible && window.text == title)
                return true;
        return false;
    }

private:
    pid_t m_pid { 0 };
    std::unique_ptr<platform::control::Client> m_device;
};

// How many messages the server has written to "bench".
int DeliveredMessages()
{
    const std::string answer = Control(R"({"cmd": "sent", "user": "bench", "command": "MESG"})");
    int count = 0;
    for (size_t at = answer.find("\"command\""); at != std::string::npos; at = answer.find("\"command\"", at + 1))
        ++count;
    return count;
}

void BM_ProgramSignedInWith10000ContactsAndAChatOf1000Messages(benchmark::State& state)
{
    if (RosterServer::Instance().ControlPort() == 0) {
        g_failed = true;
        state.SkipWithError("the development server did not start");
        return;
    }
    // Waiting for the user, as the server keeps messages for an account that is away.
    size_t messageBytes = 0;
    for (int n = 0; n < kMessages; ++n) {
        const std::string body(static_cast<size_t>(200 + (n * 37) % 300), char('a' + n % 26));
        messageBytes += body.size();
        Control(std::string(R"({"cmd": "inject_message", "from": ")") + kSender + R"(", "to": "bench", "text": ")"
                + body + "\"}");
    }
    long signedIn = 0, chatOpen = 0, peak = 0;
    for (auto _ : state) {
        Program program;
        auto fail = [&](const char* why) {
            g_failed = true;
            state.SkipWithError(why);
        };
        if (!program.Started())
            return fail("Yarvo.exe did not start");
        if (!WaitFor([&] { return Control(R"({"cmd": "online", "user": "bench"})").find("true") != std::string::npos; })
            || !WaitFor([&] { return DeliveredMessages() >= kMessages; }) || !program.Device().WaitIdle(60000))
            return fail("no sign-in with the waiting messages");
        signedIn = StatusKilobytes(program.Pid(), "VmRSS");

        // The chats soft key: the contact list, a separator, then the one conversation with news.
        program.Device().Call("softkey 0");
        program.Device().WaitIdle();
        program.Device().Call("menu-choose 2");
        if (!WaitFor([&] { return program.Device().WaitIdle(60000) && program.WindowShown(kSenderName); }, 120))
            return fail("the chat did not open");
        chatOpen = StatusKilobytes(program.Pid(), "VmRSS");
        peak = StatusKilobytes(program.Pid(), "VmHWM");
    }
    const double rawKilobytes = double(RosterProfile().size() + messageBytes) / 1024;
    state.counters["raw_kb"] = rawKilobytes;
    state.counters["signed_in_kb"] = double(signedIn);
    state.counters["chat_open_kb"] = double(chatOpen);
    state.counters["peak_kb"] = double(peak);
    state.counters["peak_per_raw"] = double(peak) / rawKilobytes;
}
BENCHMARK(BM_ProgramSignedInWith10000ContactsAndAChatOf1000Messages)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, g_failed);
}
