// The phone's day scripted on the simulator's timeline: the cell changes, an access point comes
// into range, a GPS fix arrives, memory runs low, the phone sleeps and a wake-up brings it back;
// it boots with its start-up shortcuts and turns off. The test moves the held device clock to
// each step, so nothing waits for the host's time, and reads the day back through the records.
#include "SimulatedDevice.h"

#include "devices/DeviceSimulator.h"
#include "TimeNotifications.h"

#include <platform/DeviceControl.h>

#include <aygshell.h>
#include <gpsapi.h>
#include <notify.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::testing::SimulatedDevice;
namespace simulator = platform::simulator;

class Power : public SimulatedDevice {
protected:
    void TearDown() override
    {
        simulator::Set("power", "resume");
        simulator::UseHostClock();
        SimulatedDevice::TearDown();
    }
    // Records of the devices the script touches, as "<ms since start> <device> <text>".
    static std::vector<std::string> Day(DWORD start)
    {
        std::vector<std::string> out;
        for (const auto& r : simulator::Records())
            if (r.device == "timeline" || r.device == "system")
                out.push_back(std::to_string(r.time - start) + " " + r.device + " " + r.text);
        return out;
    }
    // Waits until the records hold `count` entries of the day.
    static bool DayHas(DWORD start, size_t count);
    // Moves the held clock on to `at` ms after `start`.
    static void MoveTo(DWORD start, DWORD at) { simulator::AdvanceClock(start + at - GetTickCount()); }
};

// Waits in host time, capped far beyond a healthy run, for what another thread or process does.
bool eventually(const std::function<bool()>& done)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

LRESULT CALLBACK count_hibernate(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HIBERNATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, GetWindowLongPtrW(window, GWLP_USERDATA) + 1);
    return DefWindowProcW(window, message, wParam, lParam);
}

bool Power::DayHas(DWORD start, size_t count)
{
    return eventually([&] { return Day(start).size() >= count; });
}

int timer_messages()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        ++count;
    return count;
}

void pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

TEST_F(Power, AScriptedDayReadsBackThroughTheRecordsOnTheDeviceClock)
{
    simulator::HoldClock();
    testdevice::WriteHostFile(root + "/.device/simulator.ini",
                              "gps = present\n"
                              "radio.cell = mcc=234 mnc=15 lac=10 cell=100\n"
                              "@1000 radio.cell = mcc=234 mnc=15 lac=10 cell=200\n"
                              "@2000 wifi.ap.home = 1 0012A0B0C0D0 -60 infra Home\n"
                              "@3000 gps.fix = 51.5 -0.125 1.0 2.0 7\n"
                              "@4000 memory = low\n"
                              "@5000 power = suspend\n"
                              "@95000 power = suspend\n"
                              "@120000 power = resume\n");
    simulator::Reset();
    DWORD start = GetTickCount();

    WNDCLASSW type {};
    type.lpfnWndProc = count_hibernate;
    type.lpszClassName = u"PowerProbe";
    RegisterClassW(&type);
    HWND window = CreateWindowW(u"PowerProbe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const UINT_PTR timer = SetTimer(nullptr, 0, 8000, nullptr);
    ASSERT_NE(timer, 0u);
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, u"power-test-wake");
    HANDLE armed = platform::testing::arm(u"\\\\.\\Notifications\\NamedEvents\\power-test-wake",
                                          platform::testing::local_in(90000));
    ASSERT_NE(armed, nullptr);

    // The devices answer each step once the script has moved the clock to it.
    MoveTo(start, 1000);
    ASSERT_TRUE(DayHas(start, 1));
    EXPECT_EQ(platform::DeviceSimulator::Get().Setting("radio.cell"), "mcc=234 mnc=15 lac=10 cell=200");
    MoveTo(start, 2000);
    ASSERT_TRUE(DayHas(start, 2));
    MoveTo(start, 3000);
    ASSERT_TRUE(DayHas(start, 3));
    HANDLE gps = GPSOpenDevice(nullptr, nullptr, nullptr, 0);
    ASSERT_NE(gps, nullptr);
    GPS_POSITION position {};
    position.dwVersion = 1;
    position.dwSize = sizeof position;
    ASSERT_EQ(GPSGetPosition(gps, &position, 5000, 0), 0u);
    EXPECT_EQ(position.dblLatitude, 51.5);
    GPSCloseDevice(gps);
    MoveTo(start, 4000);
    ASSERT_TRUE(DayHas(start, 5));
    pump();
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 1) << "low memory reached the top-level window";
    EXPECT_EQ(timer_messages(), 0) << "the 8 s timer is not due yet";

    // Asleep, the timer waits past its time; the wake-up still comes when the clock reaches it,
    // wakes the phone, and the timer fires once.
    MoveTo(start, 5000);
    ASSERT_TRUE(DayHas(start, 7));
    MoveTo(start, 60000);
    EXPECT_EQ(timer_messages(), 0) << "a timer fired while the phone slept";
    EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    MoveTo(start, 90000);
    ASSERT_EQ(WaitForSingleObject(wake, 30000), WAIT_OBJECT_0);
    ASSERT_TRUE(DayHas(start, 8));
    EXPECT_EQ(timer_messages(), 1);
    MoveTo(start, 95000);
    ASSERT_TRUE(DayHas(start, 10));
    MoveTo(start, 120000);
    ASSERT_TRUE(DayHas(start, 12));

    const std::vector<std::string> expected {
        "1000 timeline radio.cell = mcc=234 mnc=15 lac=10 cell=200",
        "2000 timeline wifi.ap.home = 1 0012A0B0C0D0 -60 infra Home",
        "3000 timeline gps.fix = 51.5 -0.125 1.0 2.0 7",
        "4000 timeline memory = low",
        "4000 system low memory",
        "5000 timeline power = suspend",
        "5000 system suspend",
        "90000 system wake power-test-wake",
        "95000 timeline power = suspend",
        "95000 system suspend",
        "120000 timeline power = resume",
        "120000 system resume",
    };
    EXPECT_EQ(Day(start), expected);
    // The thread's timer would go on firing into the tests after this one.
    KillTimer(nullptr, timer);
    CloseHandle(armed);
    CloseHandle(wake);
    DestroyWindow(window);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(Power, BootRunsTheStartUpShortcutsOnceUntilThePhoneTurnsOff)
{
    // A program that notes how it was started.
    std::string program = Host(u"\\Program Files\\probe");
    WriteHostFile(program, "#!/bin/sh\necho \"$@\" >> \"$DEVICE_ROOT/started\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    CreateDirectoryW(u"\\Windows", nullptr);
    CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
    std::u16string target = u"\"\\Program Files\\probe\" /hidden";
    ASSERT_TRUE(SHCreateShortcut(std::u16string(u"\\Windows\\StartUp\\Probe.lnk").data(), target.data()));
    WriteHostFile(Host(u"\\Windows\\StartUp\\Broken.lnk"), "no target");
    WriteHostFile(Host(u"\\Windows\\StartUp\\notes.txt"), "2#x");

    Set("power", "boot");
    ASSERT_TRUE(eventually([&] { return read_file(root + "/started") == "/hidden\n"; }));
    EXPECT_EQ(Texts("system"), (std::vector<std::string> { "boot", "start Broken.lnk unreadable",
                                                              "start Probe.lnk \\Program Files\\probe /hidden" }));
    Set("power", "boot");
    EXPECT_EQ(Texts("system").size(), 3u) << "booted once";
}

// The other process: a window that notes the end of the session, and the phone turned off by
// the timeline at a time the parent's clock reaches.
LRESULT CALLBACK note_end(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION)
        std::ofstream(testdevice::Root() + "/ended") << "ending " << wParam;
    return DefWindowProcW(window, message, wParam, lParam);
}

const testdevice::ChildAction g_turned_off("turned off", [] {
    WNDCLASSW type {};
    type.lpfnWndProc = note_end;
    type.lpszClassName = u"PowerOffProbe";
    RegisterClassW(&type);
    CreateWindowW(u"PowerOffProbe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    simulator::At(1000, "power", "off");
    std::ofstream(testdevice::Root() + "/ready") << "1";
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0))
        DispatchMessageW(&msg);
    return 3; // only when the power off never came
});

TEST_F(Power, TurningOffEndsTheSessionThenTheProcess)
{
    simulator::HoldClock();
    int child = testdevice::StartChild("turned off");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(root + "/ready"); }));
    simulator::AdvanceClock(1000);
    int status = 0;
    if (!eventually([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        testdevice::KillChild(child);
        FAIL() << "the turned-off process still runs";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_file(root + "/ended"), "ending 1");
}

// A script drives the phone of another process through devicectl: it lays out the day on that
// process's timeline, moves the held clock to each step and reads the records back; each move
// answers once the steps it reached are given.
TEST_F(Power, AScriptLaysOutTheDayOfAnotherProcessAndReadsItBack)
{
    int pid = testdevice::StartChild("controlled app");
    ASSERT_GT(pid, 0);
    {
        platform::control::Client waiting(pid, 60000); // until it listens
        ASSERT_TRUE(waiting.connected());
    }
    std::string script = testdevice::ScratchPath("day.sh");
    WriteHostFile(script, "set -e\n"
                          "d() { \"$DEVICECTL\" --root \"$ROOT\" --pid \"$PID\" \"$@\"; }\n"
                          "d clock-hold > /dev/null\n"
                          "d at 1000 radio.cell mcc=234 mnc=15 lac=10 cell=200\n"
                          "d at 2000 wifi.ap.home 1 0012A0B0C0D0 -60 infra Home\n"
                          "d at 3000 gps.fix 51.5 -0.125 1.0 2.0 7\n"
                          "d at 5000 power suspend\n"
                          "d at 60000 power resume\n"
                          "for step in 1000 1000 1000 2000 55000; do d clock-advance $step > /dev/null; done\n"
                          "d records timeline\n"
                          "d records system\n");
    std::string command = "DEVICECTL='" YARVO_DEVICECTL "' ROOT='" + root + "' PID=" + std::to_string(pid) + " sh '" + script + "'";
    simulator::HoldClock(); // one clock for the device: the script moves it for both processes
    DWORD start = GetTickCount();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> day;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        unsigned long tick = 0;
        int used = 0;
        if (sscanf(line, "%lu %n", &tick, &used) == 1) {
            std::string text(line + used);
            text.erase(text.find_last_not_of("\n") + 1);
            day.push_back(std::to_string(static_cast<DWORD>(tick) - start) + " " + text);
        }
    }
    EXPECT_EQ(pclose(pipe), 0);
    testdevice::KillChild(pid);
    const std::vector<std::string> expected {
        "1000 timeline radio.cell = mcc=234 mnc=15 lac=10 cell=200",
        "2000 timeline wifi.ap.home = 1 0012A0B0C0D0 -60 infra Home",
        "3000 timeline gps.fix = 51.5 -0.125 1.0 2.0 7",
        "5000 timeline power = suspend",
        "60000 timeline power = resume",
        "5000 system suspend",
        "60000 system resume",
    };
    EXPECT_EQ(day, expected);
}

}
