// The device a test program runs on. The process gets a fresh device root of its own before any
// test runs, and each DeviceTest a fresh one for itself; both are removed after use, so tests
// neither see each other's files, registry and windows nor leave anything behind. A test can run
// this program again as a second process on the same root, and leaves files for a person to look
// at (failure screenshots) only under the build folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testdevice {

// The host folder of the device root the platform uses now.
std::string Root();

// A fresh device root for the test, as a new device comes (its standard folders only), removed
// after it (after the test's own TearDown); the process's own root comes back.
class DeviceTest : public ::testing::Test {
protected:
    DeviceTest();
    ~DeviceTest() override;
    std::string root;
};

// A host path for a scratch file in the current device root; it goes when the root goes.
std::string ScratchPath(const std::string& name);

// Files at device paths, written and read through the platform; "<missing>" when unreadable.
bool WriteDeviceFile(const WCHAR* path, const std::string& bytes);
std::string ReadDeviceFile(const WCHAR* path);
// A host file, with the folders it needs.
void WriteHostFile(const std::string& host_path, const std::string& bytes);

// Saves the screen as "<prefix><test name>.png" under the build's test output folder when the
// running test has failed.
void SaveScreenshotOnFailure(const std::string& prefix = "");

// The phone's screen configured for a scope; the default one (240x320, 96 DPI, "PocketPC")
// comes back after it, so later tests find the screen they expect.
class ScreenScope {
public:
    ScreenScope(int width, int height, int dpi, LPCWSTR platform_type);
    ~ScreenScope();
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;
};

// Code a test runs in a second process of the same device root, registered by name at start-up.
struct ChildAction {
    ChildAction(const char* name, std::function<int()> action);
};

// How a child is told its action, and the test that runs it (for programs started otherwise).
constexpr const char* kChildActionVariable = "TEST_DEVICE_CHILD";
constexpr const char* kChildEntryFilter = "--gtest_filter=TestDeviceChild.Run";

// Starts this test program again running only the named action on the current device root and
// returns its process id, or -1; WaitChild gives its exit code (128 + signal when killed).
int StartChild(const std::string& action);
int WaitChild(int pid);
int RunChild(const std::string& action);
void KillChild(int pid);

}
