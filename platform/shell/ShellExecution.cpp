#include "shell/ShellExecution.h"

#include "devices/DeviceSimulator.h"
#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"

#include <shellapi.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform::shell {

namespace {

bool HasScheme(const std::u16string& file)
{
    size_t colon = file.find(u"://");
    if (colon == std::u16string::npos || colon == 0)
        return file.rfind(u"mailto:", 0) == 0 || file.rfind(u"tel:", 0) == 0;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = file[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

std::u16string extension_of(const std::u16string& file)
{
    size_t dot = file.find_last_of(u'.');
    size_t slash = file.find_last_of(u"\\/");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    std::u16string extension = file.substr(dot + 1);
    for (char16_t& c : extension)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return extension;
}

bool is_picture(const std::u16string& extension)
{
    static const char16_t* const kPictures[] = { u"jpg", u"jpeg", u"png", u"gif", u"bmp", u"tif", u"tiff" };
    return std::any_of(std::begin(kPictures), std::end(kPictures), [&](const char16_t* p) { return extension == p; });
}

void record(const std::string& text)
{
    DeviceSimulator::Get().Record("shell", text);
}

bool start_process(const std::u16string& image, const std::u16string& arguments, HANDLE* process, DWORD& pid)
{
    std::u16string line = arguments;
    PROCESS_INFORMATION info {};
    if (!CreateProcessW(image.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        nullptr, &info))
        return false;
    pid = info.dwProcessId;
    CloseHandle(info.hThread);
    if (process)
        *process = info.hProcess;
    else
        CloseHandle(info.hProcess);
    return true;
}

// The template runs under /bin/sh with the address as "$1", never pasted into the command.
void Launch(const std::string& command_template, const std::string& argument)
{
    std::string command = command_template;
    size_t at = command.find("%1");
    if (at == std::string::npos)
        command += " \"$1\"";
    else
        command.replace(at, 2, "\"$1\"");
    const char* argv[] = { "/bin/sh", "-c", command.c_str(), "sh", argument.c_str(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}

ShellExecution& ShellExecution::instance()
{
    static ShellExecution shell;
    return shell;
}

std::u16string ShellExecution::Normalise(const std::u16string& file)
{
    if (file.size() > 4 && (file.rfind(u"www.", 0) == 0 || file.rfind(u"WWW.", 0) == 0))
        return u"http://" + file;
    return file;
}

bool ShellExecution::execute(const platform_test::ShellExecution& call, HANDLE* process)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    if (call.file.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const char* command = std::getenv("DEVICE_SHELL_OPEN");
    const bool hand_over = command && *command;
    std::u16string target = Normalise(call.file);
    if (HasScheme(target)) {
        record("browser " + Utf8FromWide(target));
        if (hand_over)
            Launch(command, Utf8FromWide(target));
        return true;
    }
    const std::string device = Utf8FromWide(target);
    const std::string host = HostPathFromDevicePath(target.c_str());
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        record("missing " + device);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const std::u16string extension = extension_of(target);
    DWORD pid = 0;
    if (extension == u"exe") {
        if (!start_process(target, call.parameters, process, pid)) {
            record("failed " + device);
            return false;
        }
        record("program " + device + " " + std::to_string(pid));
        return true;
    }
    if (extension == u"cab") {
        record("installer " + device);
        if (DeviceSimulator::Get().Setting("shell.installer").value_or("record") != "install")
            return true;
        std::string installer = PlatformProgramPath("wceload.exe");
        // The installer waits for this process: a program installing its own update ends first.
        std::u16string arguments = u"\"" + target + u"\" " + WideFromUtf8(std::to_string(getpid()));
        if (installer.empty() || !start_process(DevicePathFromHostPath(installer), arguments, process, pid)) {
            record("failed " + device);
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        record("installing " + device + " " + std::to_string(pid));
        return true;
    }
    if (is_picture(extension)) {
        if (DeviceSimulator::Get().Setting("shell.pictures").value_or("show") == "fail") {
            record("failed " + device);
            SetLastError(ERROR_NO_ASSOCIATION);
            return false;
        }
        record("picture " + device);
    } else {
        record("document " + device);
    }
    if (hand_over)
        Launch(command, host);
    return true;
}

std::vector<platform_test::ShellExecution> ShellExecution::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void ShellExecution::clear()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info)
{
    if (!info || !info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform_test::ShellExecution call;
    call.verb = info->lpVerb ? info->lpVerb : u"";
    call.file = info->lpFile;
    call.parameters = info->lpParameters ? info->lpParameters : u"";
    call.show = info->nShow;
    HANDLE process = nullptr;
    bool ok = platform::shell::ShellExecution::instance().execute(call, (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? &process : nullptr);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(ok ? 33 : 2));
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = process;
    return ok;
}
