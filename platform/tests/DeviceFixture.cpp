#include "DeviceFixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

extern char** environ;

namespace platform::testing {

namespace {

// Every test process gets a device of its own, so tests running side by side never see each
// other's windows, broadcasts or registry. A child started by a test is given its parent's root.
const bool g_own_device_root = [] {
    if (std::getenv("DEVICE_ROOT"))
        return false;
    static char pattern[] = "/tmp/device-process-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    setenv("DEVICE_ROOT", pattern, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    return true;
}();

std::map<std::string, ChildAction>& actions()
{
    static std::map<std::string, ChildAction> m;
    return m;
}

}

void DeviceTest::SetUp()
{
    char pattern[] = "/tmp/device-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    SetDeviceRoot(root);
}

void DeviceTest::TearDown()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void DeviceTest::WriteHostFile(const std::string& host_path, const std::string& bytes) const
{
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
    std::ofstream(host_path, std::ios::binary) << bytes;
}

ChildActionRegistration::ChildActionRegistration(const char* name, ChildAction action)
{
    actions()[name] = std::move(action);
}

int StartChild(const std::string& action)
{
    std::string filter = "--gtest_filter=ChildProcess.Run";
    std::string self = "/proc/self/exe";
    char* argv[] = { self.data(), filter.data(), nullptr };
    std::vector<std::string> env_strings = { "CHILD_ACTION=" + action, "DEVICE_ROOT=" + DeviceRoot() };
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("CHILD_ACTION=", 0) != 0 && entry.rfind("DEVICE_ROOT=", 0) != 0)
            env_strings.push_back(entry);
    }
    std::vector<char*> env;
    for (auto& s : env_strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()) != 0)
        return -1;
    return pid;
}

int WaitChild(int pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunChild(const std::string& action)
{
    int pid = StartChild(action);
    return pid < 0 ? -1 : WaitChild(pid);
}

void KillChild(int pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}

// The entry of a child process: runs the named action and leaves with its result.
TEST(ChildProcess, Run)
{
    const char* name = std::getenv("CHILD_ACTION");
    if (!name)
        GTEST_SKIP() << "runs only as a child process";
    auto& table = platform::testing::actions();
    auto it = table.find(name);
    std::_Exit(it == table.end() ? 99 : it->second());
}
