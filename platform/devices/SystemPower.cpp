#include "devices/SystemPower.h"
#include "devices/DeviceSimulator.h"
#include "kernel/Clock.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <windows.h>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {

void record(const std::string& text)
{
    DeviceSimulator::Get().Record("system", text);
}

std::vector<HWND> own_top_level_windows()
{
    std::vector<HWND> windows;
    EnumWindows([](HWND hwnd, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Marks the device as started; false when it already was (every process of the device reads
// the same timeline, and the programs that boot starts read it too).
bool mark_booted()
{
    int fd = open((RuntimeFolder() + "/booted").c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// A shortcut's target as the shell writes it, "<length>#<target>", the target a quoted or bare
// program path and its arguments.
bool split_shortcut(const std::string& bytes, std::u16string& program, std::u16string& arguments)
{
    size_t hash = bytes.find('#');
    if (hash == std::string::npos || hash == 0
        || !std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(hash), ::isdigit))
        return false;
    std::u16string target = WideFromUtf8(bytes.substr(hash + 1));
    while (!target.empty() && (target.back() == u'\r' || target.back() == u'\n'))
        target.pop_back();
    size_t end;
    if (!target.empty() && target[0] == u'"') {
        end = target.find(u'"', 1);
        if (end == std::u16string::npos)
            return false;
        program = target.substr(1, end - 1);
        ++end;
    } else {
        end = std::min(target.find(u' '), target.size());
        program = target.substr(0, end);
    }
    size_t rest = target.find_first_not_of(u' ', end);
    arguments = rest == std::u16string::npos ? std::u16string() : target.substr(rest);
    return !program.empty();
}

void boot()
{
    if (!mark_booted())
        return;
    record("boot");
    std::vector<std::filesystem::path> shortcuts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(HostPathFromDevicePath(u"\\Windows\\StartUp"), error))
        if (entry.is_regular_file() && strcasecmp(entry.path().extension().c_str(), ".lnk") == 0)
            shortcuts.push_back(entry.path());
    std::sort(shortcuts.begin(), shortcuts.end());
    for (const auto& shortcut : shortcuts) {
        std::ifstream in(shortcut, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::u16string program, arguments;
        std::string name = shortcut.filename().string();
        if (!split_shortcut(bytes.str(), program, arguments)) {
            record("start " + name + " unreadable");
            continue;
        }
        PROCESS_INFORMATION info {};
        BOOL started = CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      nullptr, &info);
        record("start " + name + " " + Utf8FromWide(program) + (arguments.empty() ? "" : " " + Utf8FromWide(arguments))
               + (started ? "" : " failed"));
        if (started) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
}

// The phone turns off: the windows hear that the session ends, then nothing more runs.
[[noreturn]] void power_off()
{
    record("off");
    unlink((RuntimeFolder() + "/booted").c_str());
    Clock::Get().SetSuspended(false);
    for (HWND window : own_top_level_windows())
        if (IsWindow(window))
            SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    _exit(0);
}

}

void ApplySystemEvent(const std::string& key, const std::string& value)
{
    if (key == "memory" && value == "low") {
        record("low memory");
        for (HWND window : own_top_level_windows())
            PostMessageW(window, WM_HIBERNATE, 0, 0);
    } else if (key == "power") {
        if (value == "suspend") {
            if (!Clock::Get().SetSuspended(true))
                record("suspend");
        } else if (value == "resume") {
            if (Clock::Get().SetSuspended(false))
                record("resume");
        } else if (value == "boot") {
            boot();
        } else if (value == "off") {
            power_off();
        }
    }
}

void WakeForNotification(const std::u16string& event_name)
{
    if (Clock::Get().SetSuspended(false))
        record("wake " + Utf8FromWide(event_name));
}

}
