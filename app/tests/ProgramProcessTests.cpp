// Yarvo.exe run as the phone runs it: a program folder in the device root holding the program, the
// libraries it links and the test's plug-ins, started as processes of their own on that root.
#include <DeviceTest.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include "shell/StartupShortcut.h"

#include "ProgramOnDevice.h"

#include <platform/DeviceControl.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Far beyond any healthy start or end: only a hung program waits this long.
constexpr auto kPatience = std::chrono::seconds(60);

class ProgramProcess : public testdevice::DeviceTest {
protected:
    ~ProgramProcess() override
    {
        for (int pid : m_running)
            kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    }

    fs::path ProgramFolder() const { return programtest::ProgramFolder(root); }

    // The program, the libraries it links and the language file, then the named test modules.
    void LayProgramFolder(std::initializer_list<const char*> modules)
    {
        programtest::LayProgramFolder(root, { "libplatform.so", "api.dll", "0409.lang" });
        for (const char* module : modules)
            AddModule(module);
    }

    void AddModule(const char* module)
    {
        std::string file = std::string(module) + ".dll";
        fs::create_symlink(fs::path(APP_TEST_MODULES_DIR) / file, ProgramFolder() / file);
    }

    int Start(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        pid_t pid = programtest::StartProgram(root, std::move(arguments), std::move(environment));
        if (pid > 0)
            m_running.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when the program did not end in time (it is killed).
    int Wait(int pid)
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                std::erase(m_running, pid);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::erase(m_running, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Run(std::vector<std::string> arguments, std::vector<std::string> environment = {})
    {
        return Wait(Start(std::move(arguments), std::move(environment)));
    }

    // What the plug-ins recorded so far.
    std::string PluginLog() const
    {
        std::ifstream in(fs::path(root) / "plugins.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The path the main window stores when it is made, read from the registry as other processes do.
    static std::u16string StoredPath()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo\\Settings", 0, 0, &key) != ERROR_SUCCESS)
            return {};
        WCHAR text[MAX_PATH] {};
        DWORD size = sizeof text - sizeof(WCHAR);
        DWORD type = 0;
        LONG found = RegQueryValueExW(key, u"ExecutablePath", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return found == ERROR_SUCCESS ? std::u16string(text) : std::u16string();
    }

    bool WaitForStoredPath() const
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (StoredPath().empty()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Waits until the log holds a text (false when it never comes).
    bool WaitForLog(const std::string& text) const
    {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (PluginLog().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::vector<int> m_running;
};

TEST_F(ProgramProcess, StartsThePluginsOfItsFolderSkipsOtherLibrariesAndStopsThemWhenAModuleEndsIt)
{
    LayProgramFolder({ "notaplugin", "refusing", "recorder" });
    EXPECT_EQ(Run({}, { "TEST_PLUGIN_ON_START=exit" }), 0);
    EXPECT_EQ(PluginLog(), "recorder start\nrecorder stop\n");
}

TEST_F(ProgramProcess, RunsWithNoPluginAtAll)
{
    LayProgramFolder({ "notaplugin", "refusing" });
    int first = Start({ "/hidden" });
    ASSERT_TRUE(WaitForStoredPath());
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";
}

TEST_F(ProgramProcess, ASecondStartBringsTheFirstToTheFrontAndEndsWithZero)
{
    LayProgramFolder({ "recorder" });
    int first = Start({ "/hidden" }, { "TEST_PLUGIN_ON_ACTIVATED=exit" });
    ASSERT_TRUE(WaitForLog("recorder start\n"));
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Wait(first), 0);
    // The second start loaded no plug-in; the first was activated, then ended in order.
    EXPECT_EQ(PluginLog(), "recorder start\nrecorder activated\nrecorder stop\n");
}

TEST_F(ProgramProcess, NewInstanceRunsASecondFullInstance)
{
    LayProgramFolder({ "recorder" });
    int first = Start({ "/hidden" }, { "TEST_PLUGIN_ON_ACTIVATED=exit" });
    ASSERT_TRUE(WaitForLog("recorder start\n"));
    EXPECT_EQ(Run({ "/newinstance" }, { "TEST_PLUGIN_ON_START=exit" }), 0);
    EXPECT_EQ(PluginLog(), "recorder start\nrecorder start\nrecorder stop\n");
    // The first still runs, and still answers a plain second start.
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(PluginLog(), "recorder start\nrecorder start\nrecorder stop\nrecorder activated\nrecorder stop\n");
}

TEST_F(ProgramProcess, KeepsItsOwnPathInTheExecutablePathSetting)
{
    LayProgramFolder({ "recorder" });
    ASSERT_EQ(Run({}, { "TEST_PLUGIN_ON_START=exit" }), 0);
    EXPECT_EQ(StoredPath(), u"\\Program Files\\Yarvo\\Yarvo.exe");
}

TEST_F(ProgramProcess, ThePhoneBootsItHiddenAndTurningOffStopsItsPluginsCleanly)
{
    LayProgramFolder({ "recorder" });
    QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Yarvo.exe");
    CreateDirectoryW(u"\\Windows", nullptr);
    CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
    CreateStartupShortcut(u"Yarvo");
    QV_API_Cleanup();

    platform::simulator::Set("power", "boot");
    ASSERT_TRUE(WaitForLog("recorder start\n"));
    std::vector<platform::control::Process> running;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while ((running = platform::control::Processes()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].program, "Yarvo.exe");
    m_running.push_back(running[0].pid);
    platform::control::Client device(running[0].pid, 60000);
    ASSERT_TRUE(device.connected());
    for (const platform::control::WindowInfo& window : device.Windows())
        EXPECT_FALSE(window.visible && window.text == u"Yarvo") << "started hidden";
    ASSERT_TRUE(device.Call("at 0 power off").ok);
    // The program is this process's child through the boot, which collects its exit code.
    deadline = std::chrono::steady_clock::now() + kPatience;
    while (kill(running[0].pid, 0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(kill(running[0].pid, 0), 0) << "still running";
    EXPECT_EQ(PluginLog(), "recorder start\nrecorder stop\n");
}

struct UninstallCase {
    const char* name;
    bool homeScreenPlugin;
    bool instanceRunning;
};

class ProgramUninstall : public ProgramProcess, public ::testing::WithParamInterface<UninstallCase> {
};

bool DeviceFileExists(const WCHAR* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

TEST_P(ProgramUninstall, RemovesDataFoldersSettingsAndShortcut)
{
    const UninstallCase& c = GetParam();
    LayProgramFolder({ "recorder" });
    int running = -1;
    if (c.instanceRunning) {
        running = Start({ "/hidden" }, { "TEST_PLUGIN_ON_ACTIVATED=exit" });
        ASSERT_TRUE(WaitForLog("recorder start\n"));
    }
    // Joins the folder only now, so the running instance did not load it.
    if (c.homeScreenPlugin)
        AddModule("glimmet");

    QV_SetSettingString("connection.user", "demo");
    char data[MAX_PATH] {};
    QV_GetFilePath(2, data);
    WideString dataFolder = Utf8ToWide(data);
    ASSERT_TRUE(testdevice::WriteDeviceFile((dataFolder + u"avatar.user").c_str(), "1234"));
    CreateDirectoryW(u"\\Windows", nullptr);
    CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
    CreateStartupShortcut(u"Yarvo");
    ASSERT_TRUE(DeviceFileExists(u"\\Windows\\StartUp\\Yarvo.lnk"));
    QV_API_Cleanup(); // what the test wrote is on the device; forget the cached copy

    EXPECT_EQ(Run({ "/uninstall" }), 0);

    EXPECT_FALSE(DeviceFileExists(dataFolder.c_str()));
    EXPECT_FALSE(DeviceFileExists(u"\\Windows\\StartUp\\Yarvo.lnk"));
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Yarvo", 0, 0, &key), ERROR_SUCCESS);
    if (key)
        RegCloseKey(key);
    std::string log = PluginLog();
    std::string homeScreen = "glimmet start\nglimmet uninstall\nglimmet stop\n";
    EXPECT_EQ(log.find(homeScreen) != std::string::npos, c.homeScreenPlugin) << log;
    if (c.instanceRunning) {
        EXPECT_EQ(Run({}), 0);
        EXPECT_EQ(Wait(running), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramUninstall,
                         ::testing::Values(UninstallCase { "Alone", false, false },
                                           UninstallCase { "WithHomeScreenPlugin", true, false },
                                           UninstallCase { "WhileRunning", false, true },
                                           UninstallCase { "WhileRunningWithHomeScreenPlugin", true, true }),
                         [](const auto& info) { return std::string(info.param.name); });

}
