// A fresh, empty device root for each test, and a way to run code in a second process on it.
#pragma once

#include "kernel/DeviceRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace platform::testing {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Host path of a device path in this test's root.
    std::string Host(const char16_t* device_path) const { return HostPathFromDevicePath(device_path); }
    void WriteHostFile(const std::string& host_path, const std::string& bytes) const;
    std::string root;
};

// Code a test runs in a second process of the same device root, by name.
using ChildAction = std::function<int()>;
struct ChildActionRegistration {
    ChildActionRegistration(const char* name, ChildAction action);
};

// Starts this test program again running only `action` on the current device root; returns
// its process id (for StopChild) or waits for it and returns its exit code.
int StartChild(const std::string& action);
int WaitChild(int pid);
int RunChild(const std::string& action);
void KillChild(int pid);

}
