#include "control/ControlServer.h"

#include "control/ControlChannel.h"
#include "devices/DeviceSimulator.h"
#include "kernel/Clock.h"
#include "kernel/DeviceText.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

#include <platform/DeviceSimulator.h>
#include <platform_shell_test.h>
#include <platform_test.h>
#include <aygshell.h>
#include <windows.h>

#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace platform::control {

namespace {

constexpr DWORD kUiWait = 10000; // host ms a command waits for the UI thread to look at its queue

std::string& marker_to_remove()
{
    static auto* path = new std::string;
    return *path;
}

std::string program_name()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "?";
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(path.rfind('/') + 1);
}

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The rest of `line` after its first `count` words.
std::string rest_after(const std::string& line, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = line.find_first_not_of(' ', at);
        at = at == std::string::npos ? line.size() : line.find(' ', at);
        if (at == std::string::npos)
            return {};
    }
    return at < line.size() ? line.substr(at + 1) : std::string();
}

std::optional<long> number(const std::vector<std::string>& words, size_t index)
{
    if (index >= words.size())
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(words[index].c_str(), &end, 0);
    if (!end || *end)
        return std::nullopt;
    return value;
}

// The thread whose UI a command acts on: the active window's, else the topmost window's.
std::shared_ptr<user::MessageQueue> ui_queue()
{
    auto& wm = user::WindowManager::instance();
    HWND window = wm.active_window();
    if (!window) {
        auto tops = wm.top_level_windows();
        if (!tops.empty())
            window = tops.front();
    }
    if (!window)
        return nullptr;
    return user::MessageQueue::for_thread(GetWindowThreadProcessId(window, nullptr));
}

std::string escape(const std::u16string& text)
{
    std::string out;
    for (char c : Utf8FromWide(text)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

void describe(HWND hwnd, int depth, HWND focus, std::string& out)
{
    WCHAR class_name[256] {};
    GetClassNameW(hwnd, class_name, 256);
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size())))));
    RECT r {};
    GetWindowRect(hwnd, &r);
    char head[160];
    std::snprintf(head, sizeof head, "%d %llx %d %d %d %ld %ld %ld %ld ", depth,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)), IsWindowVisible(hwnd) ? 1 : 0,
                  IsWindowEnabled(hwnd) ? 1 : 0, hwnd == focus ? 1 : 0, static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    out += head + escape(class_name) + "\t" + escape(text) + "\n";
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        describe(child, depth + 1, focus, out);
}

std::string window_tree()
{
    std::string out;
    HWND focus = user::WindowManager::instance().focus_window();
    for (HWND top : user::WindowManager::instance().top_level_windows())
        describe(top, 0, focus, out);
    return out;
}

std::string clock_text()
{
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    char text[96];
    std::snprintf(text, sizeof text, "%u %04u-%02u-%02u %02u:%02u:%02u.%03u %s", GetTickCount(), utc.wYear, utc.wMonth, utc.wDay,
                  utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds, Clock::Get().Running() ? "running" : "held");
    return text;
}

bool wait_idle(DWORD milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int seen_idle = 0;
    while (std::chrono::steady_clock::now() < end) {
        auto queue = ui_queue();
        // Idle at three looks in a row: nothing the last message set off is still on its way.
        seen_idle = queue && queue->idle() ? seen_idle + 1 : 0;
        if (seen_idle >= 3)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Writes a whole framed answer; false when the client has gone.
bool send_answer(int connection, bool ok, const std::string& text)
{
    std::string framed = FrameAnswer(ok, text);
    for (size_t sent = 0; sent < framed.size();) {
        ssize_t n = send(connection, framed.data() + sent, framed.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The connection the calling control thread serves (-1 outside one), and whether the command
// it runs has already been answered on it.
thread_local int t_connection = -1;
thread_local bool t_answered = false;

// A command that acts on the UI: run on its thread, answering through `answer`. When a client
// waits, the UI thread answers it itself before it goes on: what the command set off may end
// the process (a tap on "Exit"), and the answer is on its way by then.
bool on_ui(const std::function<bool(std::string&)>& work, std::string& answer)
{
    auto queue = ui_queue();
    if (!queue) {
        answer = "no window";
        return false;
    }
    bool ok = false;
    std::string text;
    int connection = t_connection;
    bool answered = false;
    if (!queue->run_on_thread([&] {
            ok = work(text);
            if (connection >= 0)
                answered = send_answer(connection, ok, text);
        }, kUiWait)) {
        answer = "the UI thread did not answer";
        return false;
    }
    t_answered = answered;
    answer = text;
    return ok;
}

// An input command: on the UI thread, `check` says whether the input can be given (and why
// not); the answer goes out then, and only after it is the input delivered. What the input sets
// off (a menu, a message box, the end of the process) may run its own modal loop inside the
// delivery, and the client drives that loop with its next commands. The closures must own what
// they use: the control thread goes back to its connection as soon as the answer is out.
bool on_ui_input(std::function<bool(std::string&)> check, std::function<void()> deliver, std::string& answer)
{
    auto queue = ui_queue();
    if (!queue) {
        answer = "no window";
        return false;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished { false }; // answered, or dropped by the UI thread
        bool started { false };
        bool ok { false };
        bool answered { false };
        std::string text;
    };
    auto state = std::make_shared<State>();
    int connection = t_connection;
    auto work = [state, connection, check = std::move(check), deliver = std::move(deliver)] {
        std::string text;
        bool ok = check(text);
        bool answered = connection >= 0 && send_answer(connection, ok, text);
        {
            std::lock_guard lock(state->mutex);
            state->started = true;
            state->ok = ok;
            state->answered = answered;
            state->text = text;
            state->finished = true;
        }
        state->changed.notify_all();
        if (ok)
            deliver();
    };
    // The queue's waiter stays for the whole delivery, so it runs on a thread of its own.
    std::thread([queue, state, work = std::move(work)]() mutable {
        bool ran = queue->run_on_thread(std::move(work), kUiWait);
        if (!ran) {
            {
                std::lock_guard lock(state->mutex);
                state->finished = true;
            }
            state->changed.notify_all();
        }
    }).detach();
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->finished; });
    if (!state->started) {
        answer = "the UI thread did not answer";
        return false;
    }
    t_answered = state->answered;
    answer = state->text;
    return state->ok;
}

}

ControlServer& ControlServer::instance()
{
    static auto* server = new ControlServer;
    return *server;
}

void ControlServer::join()
{
    std::string where = ControlFolder();
    std::lock_guard lock(m_mutex);
    if (where == m_registered_folder)
        return;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    socklen_t length;
    sockaddr_un address = ControlAddress(where, getpid(), length);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(s, 8) != 0) {
        close(s);
        return;
    }
    std::thread([this, s] { accept_on(s); }).detach();
    if (marker_to_remove().empty()) {
        std::atexit([] {
            if (!marker_to_remove().empty())
                unlink(marker_to_remove().c_str());
        });
    }
    std::string marker = where + "/" + std::to_string(getpid());
    std::ofstream(marker) << program_name() << "\n";
    m_registered_folder = where;
    marker_to_remove() = marker;
}

void ControlServer::accept_on(int socket)
{
    while (true) {
        int connection = accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0 && errno == EINTR)
            continue;
        if (connection < 0)
            return;
        std::thread([this, connection] { serve(connection); }).detach();
    }
}

void ControlServer::serve(int connection)
{
    std::string pending;
    char buffer[4096];
    while (true) {
        size_t end = pending.find('\n');
        if (end == std::string::npos) {
            ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string answer;
        t_connection = connection;
        t_answered = false;
        bool ok = RunControlCommand(line, answer);
        t_connection = -1;
        if (!t_answered && !send_answer(connection, ok, answer))
            break;
    }
    close(connection);
}

bool RunControlCommand(const std::string& line, std::string& answer)
{
    auto words = split(line);
    if (words.empty()) {
        answer = "empty request";
        return false;
    }
    const std::string& command = words[0];
    auto x = number(words, 1);
    auto y = number(words, 2);
    auto accept = [](std::string&) { return true; };
    auto bad = [&](const char* usage) {
        answer = std::string("usage: ") + usage;
        return false;
    };

    if (command == "tap" || command == "down" || command == "move" || command == "up") {
        if (!x || !y)
            return bad("tap|down|move|up <x> <y>");
        int px = static_cast<int>(*x), py = static_cast<int>(*y);
        return on_ui_input(accept, [command, px, py] {
            if (command == "tap")
                PlatformTest_Tap(px, py);
            else if (command == "down")
                PlatformTest_StylusDown(px, py);
            else if (command == "move")
                PlatformTest_StylusMove(px, py);
            else
                PlatformTest_StylusUp(px, py);
        }, answer);
    }
    if (command == "key" || command == "keydown" || command == "keyup") {
        if (!x)
            return bad("key|keydown|keyup <vk>");
        UINT vk = static_cast<UINT>(*x);
        return on_ui_input(accept, [command, vk] {
            if (command == "key")
                PlatformTest_KeyPress(vk);
            else if (command == "keydown")
                PlatformTest_KeyDown(vk);
            else
                PlatformTest_KeyUp(vk);
        }, answer);
    }
    if (command == "text") {
        const std::string typed = rest_after(line, 1);
        std::u16string text = WideFromUtf8(typed);
        // Text that would not come out as it went in is refused, not typed as something else.
        if (Utf8FromWide(text) != typed) {
            answer = "not UTF-8 text";
            return false;
        }
        return on_ui_input(accept, [text] { PlatformTest_TypeText(text.c_str()); }, answer);
    }
    if (command == "softkeys") {
        return on_ui([&](std::string& out) {
            HWND owner = user::WindowManager::instance().active_window();
            out = Utf8FromWide(platform_test::SoftKeyText(owner, 0)) + "\n" + Utf8FromWide(platform_test::SoftKeyText(owner, 1));
            return true;
        }, answer);
    }
    if (command == "softkey") {
        if (!x || (*x != 0 && *x != 1))
            return bad("softkey <0|1>");
        int key = static_cast<int>(*x);
        auto owner = std::make_shared<HWND>(nullptr);
        return on_ui_input([owner](std::string& out) {
            *owner = user::WindowManager::instance().active_window();
            if (SHFindMenuBar(*owner))
                return true;
            out = "no menu bar";
            return false;
        }, [owner, key] { platform_test::PressSoftKey(*owner, key); }, answer);
    }
    if (command == "box") {
        return on_ui([&](std::string& out) {
            if (!platform_test::MessageBoxWindow()) {
                out = "no message box";
                return false;
            }
            out = escape(platform_test::MessageBoxCaption()) + "\n" + escape(platform_test::MessageBoxText());
            return true;
        }, answer);
    }
    if (command == "box-answer") {
        if (!x)
            return bad("box-answer <id>");
        return on_ui([&](std::string& out) {
            if (platform_test::AnswerMessageBox(static_cast<int>(*x)))
                return true;
            out = "no message box with that button";
            return false;
        }, answer);
    }
    if (command == "menu") {
        return on_ui([&](std::string& out) {
            out = std::to_string(platform_test::PopupMenuLevels());
            return true;
        }, answer);
    }
    if (command == "menu-items") {
        return on_ui([&](std::string& out) {
            for (const std::u16string& text : platform_test::PopupMenuItems())
                out += escape(text) + "\n";
            return true;
        }, answer);
    }
    if (command == "menu-choose" || command == "menu-dismiss") {
        if (command == "menu-choose" && !x)
            return bad("menu-choose <position>");
        return on_ui([&](std::string& out) {
            bool done = command == "menu-choose" ? platform_test::ChoosePopupMenuItem(static_cast<int>(*x))
                                                 : platform_test::DismissPopupMenu();
            if (!done)
                out = "no popup menu";
            return done;
        }, answer);
    }
    if (command == "bubbles") {
        return on_ui([&](std::string& out) {
            int index = 0;
            for (const auto& b : platform_test::Bubbles())
                out += std::to_string(index++) + " " + std::to_string(b.id) + " " + (b.shown ? "1" : "0") + " " + escape(b.title) + "\n";
            return true;
        }, answer);
    }
    if (command == "bubble-html") {
        if (!x)
            return bad("bubble-html <index>");
        return on_ui([&](std::string& out) {
            auto bubbles = platform_test::Bubbles();
            if (*x < 0 || static_cast<size_t>(*x) >= bubbles.size()) {
                out = "no such bubble";
                return false;
            }
            out = escape(bubbles[static_cast<size_t>(*x)].html);
            return true;
        }, answer);
    }
    if (command == "bubble-press") {
        if (!x || words.size() < 3)
            return bad("bubble-press <index> <name>");
        std::u16string name = WideFromUtf8(words[2]);
        return on_ui([&](std::string& out) {
            auto bubbles = platform_test::Bubbles();
            if (*x < 0 || static_cast<size_t>(*x) >= bubbles.size()) {
                out = "no such bubble";
                return false;
            }
            const auto& b = bubbles[static_cast<size_t>(*x)];
            if (platform_test::PressBubbleButton(b.clsid, b.id, name))
                return true;
            out = "no such button";
            return false;
        }, answer);
    }
    if (command == "idle") {
        DWORD wait = x ? static_cast<DWORD>(*x) : 10000;
        if (wait_idle(wait))
            return true;
        answer = "not idle";
        return false;
    }
    if (command == "windows") {
        return on_ui([&](std::string& out) {
            out = window_tree();
            return true;
        }, answer);
    }
    if (command == "pixel") {
        if (!x || !y)
            return bad("pixel <x> <y>");
        return on_ui([&](std::string& out) {
            COLORREF c = PlatformTest_ScreenPixel(static_cast<int>(*x), static_cast<int>(*y));
            if (c == 0xFFFFFFFF) {
                out = "outside the screen";
                return false;
            }
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
            out = hex;
            return true;
        }, answer);
    }
    if (command == "screenshot") {
        std::string path = rest_after(line, 1);
        if (path.empty())
            return bad("screenshot <host path>");
        return on_ui([&](std::string& out) {
            if (PlatformTest_SaveScreenshot(path.c_str()))
                return true;
            out = "cannot write " + path;
            return false;
        }, answer);
    }
    if (command == "setting") {
        if (words.size() < 2)
            return bad("setting <key>");
        if (auto value = DeviceSimulator::Get().Setting(words[1])) {
            answer = *value;
            return true;
        }
        answer = "not set";
        return false;
    }
    if (command == "set") {
        if (words.size() < 2)
            return bad("set <key> <value>");
        simulator::Set(words[1], rest_after(line, 2));
        return true;
    }
    if (command == "at") {
        if (!x || *x < 0 || words.size() < 3)
            return bad("at <ms> <key> <value>");
        simulator::At(static_cast<DWORD>(*x), words[2], rest_after(line, 3));
        return true;
    }
    if (command == "records") {
        for (const auto& r : simulator::Records(words.size() > 1 ? words[1] : std::string()))
            answer += std::to_string(r.time) + " " + r.device + " " + r.text + "\n";
        return true;
    }
    if (command == "heap") {
        // Freed blocks count out even where the allocator keeps their pages. The records are the
        // stand-in's, not the program's: they grow with everything it asks of the devices.
        const size_t records = simulator::RecordBytes();
        const struct mallinfo2 heap = mallinfo2();
        const size_t used = heap.uordblks + heap.hblkhd;
        answer = std::to_string(used > records ? used - records : 0) + " " + std::to_string(records);
        return true;
    }
    if (command == "clock") {
        answer = clock_text();
        return true;
    }
    if (command == "clock-advance") {
        if (!x || *x < 0)
            return bad("clock-advance <ms>");
        simulator::AdvanceClock(static_cast<DWORD>(*x));
        answer = clock_text();
        return true;
    }
    if (command == "clock-hold" || command == "clock-run") {
        if (command == "clock-hold")
            simulator::HoldClock();
        else
            simulator::RunClock();
        answer = clock_text();
        return true;
    }
    answer = "unknown command: " + command;
    return false;
}

}
