#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "kernel/KernelObject.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

namespace {

class Process : public Waitable {
public:
    explicit Process(pid_t pid) : pid(pid) { }
    bool IsSignalled(DWORD) const override { return ended; }
    const pid_t pid;
    bool ended { false }; // under WaitLock()
    DWORD exit_code { STILL_ACTIVE };
};

// Splits a command line into arguments: spaces separate them, double quotes group them.
std::vector<std::string> split_arguments(const std::string& line)
{
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty())
                out.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.empty())
        out.push_back(current);
    return out;
}

}

}

using namespace platform;

BOOL CreateProcessW(LPCWSTR image, LPWSTR arguments, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                    LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION info)
{
    if (!image || !*image) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host = HostPathFromDevicePath(image);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(host.c_str(), X_OK) != 0) {
        SetLastError(stat(host.c_str(), &st) != 0 ? ERROR_FILE_NOT_FOUND : ERROR_BAD_FORMAT);
        return FALSE;
    }
    std::vector<std::string> args = { host };
    if (arguments)
        for (auto& a : split_arguments(Utf8FromWide(arguments)))
            args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The new process lives on this device.
    std::vector<std::string> env_strings = { "DEVICE_ROOT=" + DeviceRoot() };
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DEVICE_ROOT=", 12) != 0)
            env_strings.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, host.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0) {
        SetLastError(ERROR_BAD_FORMAT);
        return FALSE;
    }
    auto process = std::make_shared<Process>(pid);
    std::thread([process] {
        int status = 0;
        while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) { }
        std::lock_guard<std::mutex> hold(WaitLock());
        process->exit_code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0xC0000000u | static_cast<DWORD>(WTERMSIG(status));
        process->ended = true;
        NotifyWaiters();
    }).detach();
    HANDLE process_handle = AddHandle(process);
    HANDLE thread_handle = AddHandle(process);
    if (info) {
        info->hProcess = process_handle;
        info->hThread = thread_handle;
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = static_cast<DWORD>(pid);
    } else {
        CloseHandle(process_handle);
        CloseHandle(thread_handle);
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code)
{
    auto process = LookupHandleAs<Process>(handle);
    if (!process || !exit_code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(WaitLock());
    *exit_code = process->ended ? process->exit_code : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT)
{
    auto process = LookupHandleAs<Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    kill(process->pid, SIGKILL);
    return TRUE;
}
