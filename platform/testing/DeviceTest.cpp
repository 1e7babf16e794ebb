#include "DeviceTest.h"

#include <platform_test.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace testdevice {

namespace {

constexpr const char* kRootVariable = "DEVICE_ROOT";

std::string make_root(const char* stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void remove_root(const std::string& root)
{
    std::error_code ignored;
    if (!root.empty())
        std::filesystem::remove_all(root, ignored);
}

std::string& process_root()
{
    static std::string root;
    return root;
}

std::string& current_root()
{
    static std::string root;
    return root;
}

void use_root(const std::string& root)
{
    current_root() = root;
    PlatformTest_SetDeviceRoot(root.c_str());
}

// Before any test: a child runs on the root its parent gave it; anyone else gets a root of its
// own, removed when the process ends.
const bool g_process_root = [] {
    const char* inherited = std::getenv(kRootVariable);
    if (std::getenv(kChildActionVariable) && inherited && *inherited) {
        process_root() = inherited;
    } else {
        process_root() = make_root("device-process");
        if (process_root().empty())
            return false;
        std::atexit([] { remove_root(process_root()); });
    }
    use_root(process_root());
    return true;
}();

// A test that hangs is stopped with every thread's stack on its output, well before the test
// runner's own time-out would kill it without a word about where it stood.
class HangWatch : public ::testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::seconds kLimit { 600 };

    // The watching thread's state is never freed: it may still be waiting while the process ends.
    HangWatch()
        : m_state(new State)
    {
        std::thread([state = m_state] { Watch(*state); }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->test = std::string(test.test_suite_name()) + "." + test.name();
        m_state->deadline = std::chrono::steady_clock::now() + kLimit;
        m_state->armed = true;
        m_state->changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->armed = false;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::string test;
        std::chrono::steady_clock::time_point deadline;
        bool armed { false };
    };

    static void Watch(State& state)
    {
        std::unique_lock<std::mutex> hold(state.lock);
        while (true) {
            if (!state.armed) {
                state.changed.wait(hold);
                continue;
            }
            state.changed.wait_until(hold, state.deadline);
            if (!state.armed || std::chrono::steady_clock::now() < state.deadline)
                continue;
            std::fprintf(stderr, "\n%s has run for %lld s and is stopped; the stacks of its threads follow.\n",
                         state.test.c_str(), static_cast<long long>(kLimit.count()));
            std::fflush(stderr);
            DumpStacks();
            std::abort();
        }
    }

    // The debugger, where the machine has one, attached to this process.
    static void DumpStacks()
    {
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        const std::string pid = std::to_string(getpid());
        const char* argv[] = { "gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
        pid_t child = 0;
        if (posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    State* const m_state;
};

const bool g_hang_watch = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatch);
    return true;
}();

std::map<std::string, std::function<int()>>& actions()
{
    static std::map<std::string, std::function<int()>> table;
    return table;
}

}

std::string Root()
{
    return current_root();
}

DeviceTest::DeviceTest()
{
    root = make_root("device-test");
    if (root.empty())
        ADD_FAILURE() << "no temporary folder for the device root";
    else
        use_root(root);
}

DeviceTest::~DeviceTest()
{
    use_root(process_root());
    remove_root(root);
}

std::string ScratchPath(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::path(Root()) / "scratch";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

bool WriteDeviceFile(const WCHAR* path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string ReadDeviceFile(const WCHAR* path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

void WriteHostFile(const std::string& host_path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
    std::ofstream(host_path, std::ios::binary) << bytes;
}

void SaveScreenshotOnFailure(const std::string& prefix)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test || !::testing::Test::HasFailure())
        return;
    std::filesystem::path folder = YARVO_TEST_OUTPUT_DIR;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string name = prefix + test->test_suite_name() + "." + test->name() + ".png";
    for (char& c : name)
        if (c == '/')
            c = '_';
    std::string path = (folder / name).string();
    if (PlatformTest_SaveScreenshot(path.c_str()))
        std::fprintf(stderr, "screenshot of the failure: %s\n", path.c_str());
}

ScreenScope::ScreenScope(int width, int height, int dpi, LPCWSTR platform_type)
{
    PlatformTest_ConfigureScreen(width, height, dpi, platform_type);
}

ScreenScope::~ScreenScope()
{
    PlatformTest_ConfigureScreen(240, 320, 96, u"PocketPC");
}

ChildAction::ChildAction(const char* name, std::function<int()> action)
{
    actions()[name] = std::move(action);
}

int StartChild(const std::string& action)
{
    std::string self = "/proc/self/exe";
    std::string filter = kChildEntryFilter;
    char* argv[] = { self.data(), filter.data(), nullptr };
    std::vector<std::string> strings = { std::string(kChildActionVariable) + "=" + action,
                                         std::string(kRootVariable) + "=" + Root() };
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind(std::string(kChildActionVariable) + "=", 0) != 0 && entry.rfind(std::string(kRootVariable) + "=", 0) != 0)
            strings.push_back(entry);
    }
    std::vector<char*> env;
    for (auto& s : strings)
        env.push_back(s.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0)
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

// The entry of a child process: runs its action and leaves with the action's result.
TEST(TestDeviceChild, Run)
{
    const char* name = std::getenv(testdevice::kChildActionVariable);
    if (!name)
        GTEST_SKIP() << "runs only as a child process";
    auto& table = testdevice::actions();
    auto found = table.find(name);
    std::_Exit(found == table.end() ? 99 : found->second());
}
