#include "shell/ShellExecution.h"

#include "kernel/DeviceRoot.h"

#include <shellapi.h>

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform::shell {

namespace {

std::string ToUtf8(const std::u16string& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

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

bool ShellExecution::execute(const platform_test::ShellExecution& call)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    if (call.file.empty())
        return false;
    const char* command = std::getenv("DEVICE_SHELL_OPEN");
    if (!command || !*command)
        return true;
    std::u16string target = Normalise(call.file);
    std::string argument = HasScheme(target) ? ToUtf8(target) : HostPathFromDevicePath(target.c_str());
    Launch(command, argument);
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
    bool ok = platform::shell::ShellExecution::instance().execute(call);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(ok ? 33 : 2));
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = nullptr;
    if (!ok)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return ok;
}
