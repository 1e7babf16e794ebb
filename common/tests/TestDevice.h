// A fresh device root for each test, and runs of this test program as a second process on it.
// Included by the test programs of common and api.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace testdevice {

// The platform chooses its root once per process, at its first call: one fresh root per test
// process (ctest runs each test in its own), removed when the process ends; a child keeps its
// parent's.
inline std::string MakeRoot()
{
    static std::string root = [] {
        if (const char* existing = std::getenv("DEVICE_ROOT"); existing && std::getenv("TEST_DEVICE_CHILD"))
            return std::string(existing);
        char pattern[] = "/tmp/yarvo-test-XXXXXX";
        if (!mkdtemp(pattern))
            return std::string();
        setenv("DEVICE_ROOT", pattern, 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::getenv("DEVICE_ROOT"), ignored);
        });
        return std::string(pattern);
    }();
    return root;
}

// Writes a file through the platform, at a device path.
inline bool WriteDeviceFile(const WCHAR* path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Reads a file through the platform, at a device path; "<missing>" when it cannot be opened.
inline std::string ReadDeviceFile(const WCHAR* path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
        nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

inline std::map<std::string, std::function<int()>>& ChildActions()
{
    static std::map<std::string, std::function<int()>> actions;
    return actions;
}

struct ChildAction {
    ChildAction(const char* name, std::function<int()> action) { ChildActions()[name] = std::move(action); }
};

// Runs this program again on the same device root, doing only the named action; its exit code.
inline int RunChild(const std::string& action)
{
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=TestDeviceChild.Run";
    char* argv[] = { self.data(), filter.data(), nullptr };
    std::vector<std::string> strings = { "TEST_DEVICE_CHILD=" + action };
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("TEST_DEVICE_CHILD=", 0) != 0)
            strings.emplace_back(*e);
    }
    std::vector<char*> env;
    for (auto& s : strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = MakeRoot();
        ASSERT_FALSE(root.empty());
    }
    std::string root;
};

}

// The entry of a child process: runs its action and leaves with the action's result.
#define TEST_DEVICE_CHILD_ENTRY()                                                         \
    TEST(TestDeviceChild, Run)                                                            \
    {                                                                                     \
        const char* name = std::getenv("TEST_DEVICE_CHILD");                              \
        if (!name)                                                                        \
            GTEST_SKIP() << "runs only as a child process";                               \
        auto& actions = testdevice::ChildActions();                                       \
        auto found = actions.find(name);                                                  \
        std::_Exit(found == actions.end() ? 99 : found->second());                        \
    }
