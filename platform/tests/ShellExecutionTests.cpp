// ShellExecuteEx by kind of target: the browser, the picture viewer, the cabinet installer and a
// program started as a process of the device, each recorded; and the installer itself.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"

#include <platform/DeviceSimulator.h>
#include <shellapi.h>
#include <windows.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Made with gcab: "changelog.txt", "readme.txt" and "docs\help.txt", MSZIP-compressed.
const std::string kCabinet = std::string(YARVO_TEST_DATA_DIR) + "/update.cab";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

BOOL shell_open(const std::u16string& file, const std::u16string& parameters = {}, HANDLE* process = nullptr)
{
    SHELLEXECUTEINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpVerb = u"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOW;
    BOOL ok = ShellExecuteEx(&info);
    if (process)
        *process = info.hProcess;
    return ok;
}

std::string last_record()
{
    auto records = platform::simulator::RecordTexts("shell");
    return records.empty() ? std::string() : records.back();
}

class ShellExecution : public testdevice::DeviceTest {
protected:
    fs::path program_folder { fs::path(root) / "Program Files" / "Yarvo" };
};

TEST_F(ShellExecution, EachKindOfTargetGoesToItsHandler)
{
    write_file(fs::path(root) / "My Documents" / "photo.JPG", "not really a picture");
    write_file(fs::path(root) / "My Documents" / "notes.txt", "notes");
    fs::create_directories(program_folder);
    fs::copy_file(kCabinet, program_folder / "update.cab");
    struct Case {
        const char16_t* file;
        const char* pictures; // the simulator's picture viewer
        bool opened;
        const char* record;
    };
    const Case cases[] = {
        { u"http://example.org/mob/faq/", "show", true, "browser http://example.org/mob/faq/" },
        { u"www.example.org/x", "show", true, "browser http://www.example.org/x" },
        { u"\\My Documents\\photo.JPG", "show", true, "picture \\My Documents\\photo.JPG" },
        { u"\\My Documents\\photo.JPG", "fail", false, "failed \\My Documents\\photo.JPG" },
        { u"\\My Documents\\gone.png", "show", false, "missing \\My Documents\\gone.png" },
        { u"\\My Documents\\notes.txt", "show", true, "document \\My Documents\\notes.txt" },
        { u"\\Program Files\\Yarvo\\update.cab", "show", true, "installer \\Program Files\\Yarvo\\update.cab" },
    };
    for (const auto& c : cases) {
        platform::simulator::Set("shell.pictures", c.pictures);
        EXPECT_EQ(shell_open(c.file) != FALSE, c.opened) << c.record;
        EXPECT_EQ(last_record(), c.record);
    }
    EXPECT_TRUE(fs::exists(program_folder / "update.cab")) << "without \"install\" the installer only records";
}

const testdevice::ChildAction g_started_child("started by the shell", [] { return 9; });

TEST_F(ShellExecution, AProgramStartsAsAProcessOfTheDeviceWithItsParameters)
{
    fs::create_directories(fs::path(root) / "Windows");
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), fs::path(root) / "Windows" / "child.exe");
    std::string filter = testdevice::kChildEntryFilter;
    setenv(testdevice::kChildActionVariable, "started by the shell", 1);
    HANDLE process = nullptr;
    BOOL opened = shell_open(u"\\Windows\\child.exe", std::u16string(filter.begin(), filter.end()), &process);
    unsetenv(testdevice::kChildActionVariable);
    ASSERT_TRUE(opened);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 9u) << "the action its parameters chose";
    CloseHandle(process);
    EXPECT_EQ(last_record().rfind("program \\Windows\\child.exe ", 0), 0u) << last_record();
}

// A program hands its update to the installer and ends.
const testdevice::ChildAction g_installing_child("install the update", [] {
    platform::simulator::Set("shell.installer", "install");
    return shell_open(u"\\Program Files\\Yarvo\\update.cab") ? 0 : 1;
});

TEST_F(ShellExecution, TheInstallerPutsTheCabinetsFilesInPlaceOnceTheProgramHasEnded)
{
    fs::create_directories(program_folder);
    fs::copy_file(kCabinet, program_folder / "update.cab");
    write_file(program_folder / "readme.txt", "the old readme\n");
    EXPECT_EQ(testdevice::RunChild("install the update"), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::exists(program_folder / "update.cab") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(fs::exists(program_folder / "update.cab"));
    EXPECT_EQ(read_file(program_folder / "readme.txt"), "the new readme\n");
    EXPECT_EQ(read_file(program_folder / "changelog.txt"), "What is new\r\n- a faster contact list\r\n");
    EXPECT_EQ(read_file(program_folder / "docs" / "help.txt"), "help page\n");
}

// The installer run directly: a cabinet that cannot be read changes nothing and stays.
TEST_F(ShellExecution, TheInstallerChangesNothingForADamagedCabinet)
{
    const std::string whole = read_file(kCabinet);
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        { "whole", whole, 0 },
        { "truncated", whole.substr(0, whole.size() - 40), 1 },
        { "not a cabinet", "PK\x03\x04 a zip, not a cabinet", 1 },
    };
    for (const auto& c : cases) {
        write_file(program_folder / "update.cab", c.bytes);
        write_file(program_folder / "readme.txt", "kept\n");
        fs::remove(program_folder / "changelog.txt");
        std::vector<std::string> environment { "DEVICE_ROOT=" + root };
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DEVICE_ROOT=", 0) != 0)
                environment.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = YARVO_WCELOAD, cabinet = "\\Program Files\\Yarvo\\update.cab";
        char* argv[] = { program.data(), cabinet.data(), nullptr };
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        const bool installed = c.status == 0;
        EXPECT_EQ(fs::exists(program_folder / "update.cab"), !installed) << c.name;
        EXPECT_EQ(read_file(program_folder / "readme.txt"), installed ? "the new readme\n" : "kept\n") << c.name;
        EXPECT_EQ(fs::exists(program_folder / "changelog.txt"), installed) << c.name;
        for (const auto& entry : fs::directory_iterator(program_folder))
            EXPECT_NE(entry.path().extension(), ".install") << c.name << ": " << entry.path();
    }
}

}
