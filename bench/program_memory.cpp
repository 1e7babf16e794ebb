// The memory of Yarvo.exe as a user runs it: signed in to the development server as "bench" (10,000
// contacts, 200 groups) with 1,000 messages of a few hundred bytes from one contact waiting, then
// with that contact's chat of 1,000 messages open, beside the raw size of that data (the profile's
// bytes and the messages' bodies). The program runs as its own process on a device root of the
// run's own; the counters are its resident set signed in, with the chat open, and its peak.
// A long session follows: 2,000 messages of a chat as people write them arrive with the chat open,
// then the chat closes. Its counters are the program's heap each message costs while the chat is
// open and after it closed, the stand-in's log of device requests counted apart; the run fails
// over its budget (a small multiple of the message's bytes and a fixed row with the chat open,
// about nothing once it closed).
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

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

void Inject(const char* from, const std::string& text)
{
    Control(std::string(R"({"cmd": "inject_message", "from": ")") + from + R"(", "to": "bench", "text": ")" + text
            + "\"}");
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
        // A later run of the benchmarks finds the program laid out already.
        std::error_code linked;
        if (!fs::exists(folder / "Yarvo.exe"))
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

    // Opens the chat named `title` from the chats soft key's menu, where it stands among the
    // conversations with news once its first message is in: chosen by its name, as other
    // conversations may stand beside it, and looked for again until it is there.
    bool OpenChat(const std::u16string& title, const std::string& name)
    {
        return WaitFor(
            [&] {
                m_device->Call("softkey 0");
                m_device->WaitIdle();
                const std::string items = m_device->Call("menu-items").text;
                int position = 0;
                for (size_t start = 0; start < items.size(); ++position) {
                    const size_t end = std::min(items.find('\n', start), items.size());
                    if (items.compare(start, name.size(), name) == 0) {
                        m_device->Call("menu-choose " + std::to_string(position));
                        return WaitFor([&] { return m_device->WaitIdle(60000) && WindowShown(title); }, 120);
                    }
                    start = end + 1;
                }
                m_device->Call("menu-dismiss");
                m_device->WaitIdle();
                return false;
            },
            120);
    }

    // The bytes the program's heap holds in use, and those of them that the stand-in's own log of
    // device requests holds (no part of the program; it grows with every alert the program sounds).
    struct Heap {
        long program { 0 };
        long records { 0 };
    };
    Heap HeapBytes()
    {
        const std::string answer = m_device->Call("heap").text;
        char* end = nullptr;
        Heap heap;
        heap.program = std::strtol(answer.c_str(), &end, 10);
        heap.records = std::strtol(end, nullptr, 10);
        return heap;
    }
    // The unread count of the tray's new-message bubble; 0 without one.
    int BubbleUnread()
    {
        if (m_device->Call("bubbles").text.empty())
            return 0;
        const std::string html = m_device->Call("bubble-html 0").text;
        const size_t at = html.find(" new message");
        size_t start = at;
        while (start != std::string::npos && start > 0 && std::isdigit(static_cast<unsigned char>(html[start - 1])))
            --start;
        if (at == std::string::npos)
            return 0;
        return start < at ? std::atoi(html.c_str() + start) : 1;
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

// Marks the run failed with the reason.
void Fail(benchmark::State& state, const std::string& why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

// Yarvo.exe started and signed in, the `waiting` messages the server kept for it delivered and
// the program idle; null, the run failed, when the server, the program or the sign-in did not come.
std::unique_ptr<Program> SignedInProgram(benchmark::State& state, int waiting)
{
    if (RosterServer::Instance().ControlPort() == 0) {
        Fail(state, "the development server did not start");
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    if (!program->Started()) {
        Fail(state, "Yarvo.exe did not start");
        return nullptr;
    }
    // Signed in once the server keeps nothing back: what it stored while the user was away, and
    // what an earlier run's program never counted as received, goes out at once then.
    auto signedIn = [] {
        const std::string answer = Control(R"({"cmd": "online", "user": "bench"})");
        return answer.find(R"("online": true)") != std::string::npos
            && answer.find(R"("stored_waiting": 0)") != std::string::npos;
    };
    if (!WaitFor(signedIn) || !WaitFor([&] { return DeliveredMessages() >= waiting; })
        || !program->Device().WaitIdle(60000)) {
        Fail(state, waiting > 0 ? "no sign-in with the waiting messages" : "no sign-in");
        return nullptr;
    }
    return program;
}

void BM_ProgramSignedInWith10000ContactsAndAChatOf1000Messages(benchmark::State& state)
{
    // Waiting for the user, as the server keeps messages for an account that is away.
    size_t messageBytes = 0;
    for (int n = 0; n < kMessages; ++n) {
        const std::string body(static_cast<size_t>(200 + (n * 37) % 300), char('a' + n % 26));
        messageBytes += body.size();
        Inject(kSender, body);
    }
    long signedIn = 0, chatOpen = 0, peak = 0;
    for (auto _ : state) {
        const std::unique_ptr<Program> program = SignedInProgram(state, kMessages);
        if (!program)
            return;
        signedIn = StatusKilobytes(program->Pid(), "VmRSS");

        if (!program->OpenChat(kSenderName, "User 100000")) {
            Fail(state, "the chat did not open");
            return;
        }
        chatOpen = StatusKilobytes(program->Pid(), "VmRSS");
        peak = StatusKilobytes(program->Pid(), "VmHWM");
    }
    const double rawKilobytes = double(RosterProfile().size() + messageBytes) / 1024;
    state.counters["raw_kb"] = rawKilobytes;
    state.counters["signed_in_kb"] = double(signedIn);
    state.counters["chat_open_kb"] = double(chatOpen);
    state.counters["peak_kb"] = double(peak);
    state.counters["peak_per_raw"] = double(peak) / rawKilobytes;
}
BENCHMARK(BM_ProgramSignedInWith10000ContactsAndAChatOf1000Messages)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int kLongMessages = 2000;
// Contacts that nothing else writes to "bench": the chat's other side, and one whose single
// message shows when the program has taken everything sent before it.
constexpr const char* kTalker = "user100004";
constexpr const char16_t* kTalkerName = u"User 100004";
constexpr const char* kLast = "user100008";

// The n-th message of the long chat: mostly a line or two of words, a quarter with a smiley, one
// in sixteen a long one of 1 to 2 KB.
std::string ChatLine(int n)
{
    static const char* const kWords[] = { "the", "meeting", "moved", "to", "Thursday", "afternoon", "so", "we",
                                          "can", "still", "make", "it", "after", "lunch", "if", "traffic", "is",
                                          "kind", "tonight", "photos", "later" };
    const size_t wanted = n % 16 == 5 ? static_cast<size_t>(1024 + n * 97 % 1024) : static_cast<size_t>(60 + n * 53 % 140);
    std::string line;
    for (int w = n; line.size() < wanted; w += 7)
        line += std::string(line.empty() ? "" : " ") + kWords[static_cast<size_t>(w) % std::size(kWords)];
    if (n % 4 == 1)
        line += " :)";
    return line;
}

// The long chat's budget. With the chat open a message costs a few times its bytes (the store's
// copy, the words its row lays out while shown) and a row of fixed size (the message's object, the
// row, its subscription); once the chat closed no row nor message stays, only buffers of a
// bounded size (the socket's, the last message ids kept against repeats), spread over them all.
constexpr double kOpenTimesMessageBytes = 3;
constexpr double kOpenRowBytes = 1024;
constexpr double kClosedBytesPerMessage = 128;

void BM_ProgramLongChatOf2000MessagesOpenThenClosed(benchmark::State& state)
{
    size_t messageBytes = 0;
    Program::Heap before, open, closed;
    long residentOpen = 0;
    for (auto _ : state) {
        const std::unique_ptr<Program> program = SignedInProgram(state, 0);
        if (!program)
            return;
        Inject(kTalker, "hello");
        if (!program->OpenChat(kTalkerName, "User 100004") || !program->Device().WaitIdle(60000)) {
            Fail(state, "the chat did not open");
            return;
        }
        before = program->HeapBytes();
        messageBytes = 0;
        for (int n = 0; n < kLongMessages; ++n) {
            const std::string line = ChatLine(n);
            messageBytes += line.size();
            Inject(kTalker, line);
        }
        // Messages are taken in order: the other contact's one counted unread comes after them all.
        const int unread = program->BubbleUnread();
        Inject(kLast, "last");
        if (!WaitFor([&] { return program->Device().WaitIdle(60000) && program->BubbleUnread() > unread; })) {
            Fail(state, "the messages did not all arrive");
            return;
        }
        open = program->HeapBytes();
        residentOpen = StatusKilobytes(program->Pid(), "VmRSS");
        // The chat's close soft key.
        program->Device().Call("softkey 1");
        if (!WaitFor([&] { return program->Device().WaitIdle(60000) && !program->WindowShown(kTalkerName); })) {
            Fail(state, "the chat did not close");
            return;
        }
        closed = program->HeapBytes();
    }
    const double averageBytes = double(messageBytes) / kLongMessages;
    const double openEach = double(open.program - before.program) / kLongMessages;
    const double closedEach = double(closed.program - before.program) / kLongMessages;
    const double openBudget = kOpenTimesMessageBytes * averageBytes + kOpenRowBytes;
    state.counters["message_bytes"] = averageBytes;
    state.counters["open_per_message_b"] = openEach;
    state.counters["open_per_message_bytes"] = openEach / averageBytes;
    state.counters["open_budget_b"] = openBudget;
    state.counters["closed_per_message_b"] = closedEach;
    state.counters["closed_budget_b"] = kClosedBytesPerMessage;
    state.counters["records_per_message_b"] = double(closed.records - before.records) / kLongMessages;
    state.counters["chat_open_kb"] = double(residentOpen);
    if (openEach > openBudget || closedEach > kClosedBytesPerMessage)
        Fail(state, "over budget: " + std::to_string(std::lround(openEach)) + " B a message with the chat open (budget "
                 + std::to_string(std::lround(openBudget)) + "), " + std::to_string(std::lround(closedEach))
                 + " B once it closed (budget " + std::to_string(std::lround(kClosedBytesPerMessage)) + ")");
}
BENCHMARK(BM_ProgramLongChatOf2000MessagesOpenThenClosed)->Unit(benchmark::kMillisecond)->Iterations(1);

}

int main(int argc, char** argv)
{
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, g_failed);
}
