// A fresh device root with the simulator reset, for tests of the phone's devices. Device time
// is let pass by moving the device clock on, so nothing in a test waits for the host's clock
// longer than the devices need to notice.
#pragma once

#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"

#include <platform/DeviceSimulator.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::testing {

class SimulatedDevice : public testdevice::DeviceTest {
protected:
    void SetUp() override { simulator::Reset(); }
    void TearDown() override { simulator::Reset(); }
    static std::string Host(const char16_t* device_path) { return HostPathFromDevicePath(device_path); }
    static void WriteHostFile(const std::string& host_path, const std::string& bytes) { testdevice::WriteHostFile(host_path, bytes); }
    static void Set(const std::string& key, const std::string& value) { simulator::Set(key, value); }
    // Moves device time on in small steps until `done` holds; false when it never did within
    // `bound` ms of device time.
    static bool PassTimeUntil(const std::function<bool()>& done, DWORD bound = 30000)
    {
        for (DWORD passed = 0; passed <= bound; passed += 10) {
            if (done())
                return true;
            simulator::AdvanceClock(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Lets `milliseconds` of device time pass (and the devices act on it).
    static void PassTime(DWORD milliseconds)
    {
        DWORD until = GetTickCount() + milliseconds;
        PassTimeUntil([until] { return static_cast<int32_t>(GetTickCount() - until) >= 0; }, milliseconds + 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    static std::vector<std::string> Texts(const std::string& device) { return simulator::RecordTexts(device); }
};

}
