// Device control: this test drives a second process of its device root from outside, by taps,
// keys, text and soft keys, drives the menu and message box they open, and reads back its
// windows, pixels and records.
#include <DeviceTest.h>

#include "control/ControlChannel.h"
#include "control/ControlServer.h"

#include <aygshell.h>
#include <nled.h>
#include <pm.h>
#include <platform/DeviceControl.h>
#include <platform/DeviceSimulator.h>
#include <platform_test.h>
#include <windows.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace control = platform::control;

constexpr COLORREF kBackground = RGB(0x20, 0x60, 0xA0);
enum { kBuzz = 101, kAsk, kDone, kEdit, kMenu };

LRESULT CALLBACK app_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(kBackground);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wparam) == kBuzz) {
            NLED_SETTINGS_INFO settings {};
            settings.LedNum = 1;
            settings.OffOnBlink = 1;
            NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
        } else if (LOWORD(wparam) == kAsk) {
            int answer = MessageBoxW(hwnd, u"Buzz again?", u"Question", MB_YESNO);
            SetWindowTextW(hwnd, answer == IDYES ? u"yes" : u"no");
        } else if (LOWORD(wparam) == kDone) {
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The driven process: a full-screen window with an edit and three buttons, until "Done", and a
// right soft key whose menu buzzes or asks.
const testdevice::ChildAction g_app("controlled app", [] {
    WNDCLASSW cls {};
    cls.lpszClassName = u"ControlledApp";
    cls.lpfnWndProc = app_procedure;
    RegisterClassW(&cls);
    HWND main = CreateWindowExW(0, u"ControlledApp", u"ready", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    if (!main)
        return 2;
    auto child = [&](LPCWSTR cls_name, LPCWSTR text, int id, int y) {
        CreateWindowExW(0, cls_name, text, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, y, 150, 24, main,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    };
    child(u"EDIT", u"", kEdit, 10);
    child(u"BUTTON", u"Buzz", kBuzz, 50);
    child(u"BUTTON", u"Ask", kAsk, 90);
    child(u"BUTTON", u"Done", kDone, 130);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kBuzz, u"Buzz");
    AppendMenuW(menu, MF_STRING, kAsk, u"Ask");
    SHMENUBARINFO bar {};
    bar.cbSize = sizeof bar;
    bar.hwndParent = main;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    if (!SHCreateMenuBar(&bar))
        return 3;
    TBBUTTON keys[2] {};
    keys[0] = TBBUTTON { I_IMAGENONE, kBuzz, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, reinterpret_cast<INT_PTR>(u"Buzz") };
    keys[1] = TBBUTTON { I_IMAGENONE, kMenu, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, {}, reinterpret_cast<DWORD_PTR>(menu),
                         reinterpret_cast<INT_PTR>(u"Menu") };
    SendMessageW(bar.hwndMB, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(keys));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
});

std::optional<control::WindowInfo> find(const std::vector<control::WindowInfo>& windows, const std::u16string& class_name,
                                        const std::u16string& text = u"*")
{
    for (const auto& w : windows)
        if (w.class_name == class_name && (text == u"*" || w.text == text))
            return w;
    return std::nullopt;
}

bool tap_on(control::Client& client, const control::WindowInfo& w)
{
    return client.Tap((w.rect.left + w.rect.right) / 2, (w.rect.top + w.rect.bottom) / 2) && client.WaitIdle();
}

class DeviceControl : public testdevice::DeviceTest { };

// devicectl run with the arguments (shell words) on a device root, the test's unless another
// spelling is given, from the folder `in` (this process's when empty); its exit status, and what
// it printed in `out`.
int Devicectl(const std::string& arguments, std::string* out = nullptr, const std::string& root = testdevice::Root(),
              const std::string& in = {})
{
    std::string command = (in.empty() ? "" : "cd '" + in + "' && ") + std::string(YARVO_DEVICECTL) + " --root '" + root
        + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[256];
    std::string text;
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    if (out)
        *out = text;
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DeviceControl, AMarkerWhosePidAnotherProgramTookIsNotListed)
{
    // A killed program leaves its marker; the pid may then belong to anything else.
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string marker = control::ControlFolder() + "/" + std::to_string(other);
    std::filesystem::create_directories(control::ControlFolder());
    std::ofstream(marker) << "Yarvo.exe\n";
    // Wait until the child runs sleep, so the check reads its program rather than ours.
    for (int i = 0; i < 500 && std::filesystem::read_symlink("/proc/" + std::to_string(other) + "/exe").filename() != "sleep"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool listed = false;
    for (const auto& p : control::Processes())
        listed = listed || p.pid == other;
    EXPECT_FALSE(listed);
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);
    std::filesystem::remove(marker);
}

TEST_F(DeviceControl, DrivesAnotherProcessByTapsAndKeysAndReadsItBack)
{
    int pid = testdevice::StartChild("controlled app");
    ASSERT_GT(pid, 0);
    control::Client client(pid, 30000);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.WaitIdle());
    bool listed = false;
    for (const auto& p : control::Processes())
        listed = listed || p.pid == pid;
    EXPECT_TRUE(listed);

    // The window tree, as the other process sees it.
    auto windows = client.Windows();
    auto main = find(windows, u"ControlledApp", u"ready");
    auto edit = find(windows, u"EDIT");
    auto buzz = find(windows, u"BUTTON", u"Buzz");
    auto ask = find(windows, u"BUTTON", u"Ask");
    auto done = find(windows, u"BUTTON", u"Done");
    ASSERT_TRUE(main && edit && buzz && ask && done) << windows.size() << " windows";
    EXPECT_EQ(main->depth, 0);
    EXPECT_EQ(edit->depth, 1);
    EXPECT_TRUE(main->visible && main->enabled);
    EXPECT_EQ(edit->rect.left, 10);
    EXPECT_EQ(edit->rect.bottom, 34);

    // Its pixels.
    EXPECT_EQ(client.Pixel(200, 200), kBackground);
    std::string shot = testdevice::ScratchPath("controlled.png");
    EXPECT_TRUE(client.Call("screenshot " + shot).ok);
    std::ifstream png(shot, std::ios::binary);
    char signature[4] {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    // A tap gives the edit the focus; text and keys go there.
    ASSERT_TRUE(tap_on(client, *edit));
    ASSERT_TRUE(client.Text(u"hello 42"));
    ASSERT_TRUE(client.Key(VK_BACK));
    ASSERT_TRUE(client.WaitIdle());
    windows = client.Windows();
    edit = find(windows, u"EDIT");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text, u"hello 4");
    EXPECT_TRUE(edit->focus);

    // A tap on a button reaches the device; its record is the other process's.
    ASSERT_TRUE(tap_on(client, *buzz));
    EXPECT_EQ(client.Records("vibrator"), (std::vector<std::string> { "on led 1" }));
    EXPECT_TRUE(platform::simulator::Records("vibrator").empty()) << "recorded in this process";

    // A message box, read and answered from outside.
    ASSERT_TRUE(tap_on(client, *ask));
    auto box = client.Call("box");
    ASSERT_TRUE(box.ok) << box.text;
    EXPECT_EQ(box.text, "Question\nBuzz again?");
    EXPECT_TRUE(client.Call("box-answer " + std::to_string(IDYES)).ok);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(find(client.Windows(), u"ControlledApp", u"yes")) << "the box's answer reached the program";
    EXPECT_FALSE(client.Call("box").ok);
    // The box's soft keys are its own buttons, not the program's keys under it.
    ASSERT_TRUE(tap_on(client, *ask));
    ASSERT_TRUE(client.Call("box").ok);
    EXPECT_EQ(client.Call("softkeys").text, "Yes\nNo");
    ASSERT_TRUE(client.Call("softkey 1").ok);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_FALSE(client.Call("box").ok);
    EXPECT_TRUE(find(client.Windows(), u"ControlledApp", u"no")) << "the soft key answered the box";
    EXPECT_EQ(client.Call("softkeys").text, "Buzz\nMenu") << "the program's own keys are back";

    // A soft key opens its menu and answers at once; the menu, and the message box its item opens,
    // are driven by the next commands.
    EXPECT_EQ(client.Call("softkeys").text, "Buzz\nMenu");
    auto pressed = client.Call("softkey 1");
    ASSERT_TRUE(pressed.ok) << pressed.text;
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(client.Call("menu").text, "1");
    EXPECT_EQ(client.Call("menu-items").text, "Buzz\nAsk\n");
    auto chosen = client.Call("menu-choose 1");
    ASSERT_TRUE(chosen.ok) << chosen.text;
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(client.Call("menu").text, "0");
    box = client.Call("box");
    ASSERT_TRUE(box.ok) << box.text;
    EXPECT_EQ(box.text, "Question\nBuzz again?");
    EXPECT_TRUE(client.Call("box-answer " + std::to_string(IDYES)).ok);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(find(client.Windows(), u"ControlledApp", u"yes")) << "the menu's item reached the program";

    // Its simulator's settings, and the device clock both processes share.
    EXPECT_TRUE(client.Call("set radio.signal 17").ok);
    EXPECT_EQ(client.Call("setting radio.signal").text, "17");
    EXPECT_TRUE(client.Call("clock-hold").ok);
    DWORD before = GetTickCount();
    EXPECT_TRUE(client.Call("clock-advance 60000").ok);
    EXPECT_EQ(GetTickCount() - before, 60000u);
    // A step of its timeline, given when the clock gets there.
    EXPECT_TRUE(client.Call("at 1000 radio.signal 23").ok);
    EXPECT_TRUE(client.Call("clock-advance 999").ok);
    EXPECT_EQ(client.Call("setting radio.signal").text, "17");
    EXPECT_TRUE(client.Call("clock-advance 1").ok);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.Call("setting radio.signal").text != "23" && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(client.Call("setting radio.signal").text, "23");
    EXPECT_TRUE(client.Call("clock-run").ok);

    // Errors are answers, not hangs.
    EXPECT_FALSE(client.Call("tap 1").ok);
    EXPECT_FALSE(client.Call("frobnicate").ok);

    // The same from a script: devicectl finds the process on the root and reports by exit status.
    std::string listed_text, windows_text;
    EXPECT_EQ(Devicectl("list", &listed_text), 0);
    EXPECT_NE(listed_text.find(std::to_string(pid) + " "), std::string::npos) << listed_text;
    EXPECT_EQ(Devicectl("--pid " + std::to_string(pid) + " windows", &windows_text), 0);
    EXPECT_NE(windows_text.find("ControlledApp\tyes"), std::string::npos) << windows_text;
    EXPECT_EQ(Devicectl("--pid " + std::to_string(pid) + " frobnicate"), 1);
    EXPECT_EQ(Devicectl("--pid 1 --wait 200 clock"), 2) << "a process that does not listen";
    // A root spelled relative to the folder devicectl runs in, or with "..", is the same root.
    const std::filesystem::path spelled = testdevice::Root();
    EXPECT_EQ(Devicectl("--pid " + std::to_string(pid) + " clock", nullptr, spelled.filename().string(),
                        spelled.parent_path().string()),
              0);
    EXPECT_EQ(Devicectl("--pid " + std::to_string(pid) + " clock", nullptr,
                        (spelled / ".." / spelled.filename() / "").string()),
              0);

    ASSERT_TRUE(client.Tap((done->rect.left + done->rect.right) / 2, (done->rect.top + done->rect.bottom) / 2));
    EXPECT_EQ(testdevice::WaitChild(pid), 0);
}

// Whatever text a test types arrives whole: characters no key makes come as characters alone,
// and text that cannot be typed as given is refused rather than typed as something else.
TEST_F(DeviceControl, TextArrivesWholeOrIsRefused)
{
    int pid = testdevice::StartChild("controlled app");
    ASSERT_GT(pid, 0);
    control::Client client(pid, 30000);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.WaitIdle());
    auto edit = find(client.Windows(), u"EDIT");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(tap_on(client, *edit));
    const std::string program = "--pid " + std::to_string(pid) + " ";

    // Each step types onto what the steps before left; `typed` is the edit's text after it.
    const struct {
        std::function<bool()> type;
        bool accepted;
        std::u16string typed;
        const char* what;
    } steps[] = {
        { [&] { return client.Text(u"http://x :)"); }, true, u"http://x :)", "a link and a smiley" },
        { [&] { return Devicectl(program + "text ';(-)!@'") == 0; }, true, u"http://x :);(-)!@", "from a script" },
        { [&] { return client.Text(u" שלום"); }, true, u"http://x :);(-)!@ שלום", "Hebrew" },
        { [&] { return Devicectl(program + "text \"$(printf 'a\\377b')\"") == 0; }, false,
          u"http://x :);(-)!@ שלום", "not UTF-8" },
        { [&] { return client.Text(u"one\ntwo"); }, false, u"http://x :);(-)!@ שלום",
          "a line break would end the request" },
    };
    for (const auto& step : steps) {
        EXPECT_EQ(step.type(), step.accepted) << step.what;
        ASSERT_TRUE(client.WaitIdle());
        edit = find(client.Windows(), u"EDIT");
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text, step.typed) << step.what;
    }
    ASSERT_TRUE(client.Call("windows").ok) << "the connection still serves requests";

    auto done = find(client.Windows(), u"BUTTON", u"Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(client.Tap((done->rect.left + done->rect.right) / 2, (done->rect.top + done->rect.bottom) / 2));
    EXPECT_EQ(testdevice::WaitChild(pid), 0);
}

// A process that takes the request and never answers: the call gives up and says so.
TEST_F(DeviceControl, ACallWithoutAnAnswerFailsAfterItsTimeOut)
{
    const int pid = 0x7FFFFFF0; // no such process; its address is ours
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    socklen_t length;
    sockaddr_un address = control::ControlAddress(control::ControlFolder(), pid, length);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    control::Client client(pid, 30000);
    ASSERT_TRUE(client.connected());
    client.set_answer_timeout(300);
    auto reply = client.Call("clock");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "no answer within 300 ms");
    EXPECT_FALSE(client.connected()) << "a late answer is never taken for the next one's";
    EXPECT_EQ(client.Call("clock").text, "not connected");
    close(listener);
}

// The heap figure is the program's: the simulator's records, which grow with every request the
// program makes of a device and which a phone does not keep, are counted apart.
TEST_F(DeviceControl, HeapCountsTheSimulatorsRecordsApart)
{
    struct Heap {
        long long program { -1 };
        long long records { -1 };
    };
    auto heap = [] {
        std::string answer;
        EXPECT_TRUE(control::RunControlCommand("heap", answer)) << answer;
        Heap figures;
        std::istringstream(answer) >> figures.program >> figures.records;
        return figures;
    };
    const size_t recorded = platform::simulator::Records("power").size();
    const Heap before = heap();
    constexpr int kRequests = 2000;
    for (int n = 0; n < kRequests; ++n)
        ReleasePowerRequirement(SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0));
    const Heap after = heap();
    ASSERT_EQ(platform::simulator::Records("power").size(), recorded + 2 * kRequests);
    const long long records = after.records - before.records;
    EXPECT_GE(records, static_cast<long long>(2 * kRequests * sizeof(platform::simulator::DeviceRecord)));
    EXPECT_LT(after.program - before.program, records / 4) << "the records are not the program's";
}

// A script writes the device's registry before a program starts, with no process to drive: the
// program reads the text as written, and devicectl reads back what a program wrote.
TEST_F(DeviceControl, DevicectlWritesAndReadsTextsOfTheDevicesRegistry)
{
    ASSERT_EQ(Devicectl("registry set 'HKEY_CURRENT_USER\\Software\\Demo\\Settings' Updates/ServerPort 40123"), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Demo\\Settings", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key), ERROR_SUCCESS);
    WCHAR text[16] = {};
    DWORD type = 0, size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"Updates/ServerPort", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(text), u"40123");
    const std::u16string written = u"Z\u00F6e";
    ASSERT_EQ(RegSetValueExW(key, u"Nickname", 0, REG_SZ, reinterpret_cast<const BYTE*>(written.c_str()),
                             static_cast<DWORD>((written.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number), ERROR_SUCCESS);
    RegCloseKey(key);

    const struct {
        const char* arguments;
        int status;
        const char* printed;
    } cases[] = {
        { "registry get 'HKCU\\Software\\Demo\\Settings' Updates/ServerPort", 0, "40123\n" },
        { "registry get 'HKCU\\Software\\Demo\\Settings' Nickname", 0, "Z\xC3\xB6" "e\n" },
        { "registry set 'HKLM\\System\\State' Name ''", 0, "" },
        { "registry get 'HKEY_LOCAL_MACHINE\\System\\State' Name", 0, "\n" },
        { "registry get 'HKCU\\Software\\Demo\\Settings' Count", 1, "" }, // not a text
        { "registry get 'HKCU\\Software\\Demo\\Settings' Missing", 1, "" },
        { "registry get 'HKCU\\Software\\Nowhere' Name", 1, "" },
        { "registry set 'HKEY_NOWHERE\\Software' Name x", 2, "" },
        { "registry set 'HKCU\\Software' Name", 2, "" },
        { "registry put 'HKCU\\Software' Name x", 2, "" },
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(Devicectl(c.arguments, &printed), c.status) << c.arguments;
        EXPECT_EQ(printed, c.printed) << c.arguments;
    }
}

}
