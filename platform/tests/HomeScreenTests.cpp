// The phone's home screen as its own process on the test's device root, driven through device
// control: the Today screen loads a registered custom item by its export 240, shows it once the
// refresh query gives it a height and repaints it when this process invalidates its window; the
// Smartphone home screen creates its scheme's plug-ins through the registry, paints them, tells
// them of data changes from this process and reads the scheme again on the broadcast.
#include <DeviceTest.h>

#include "kernel/DeviceRoot.h"
#include "kernel/DeviceText.h"
#include "tests/modules/HomeItemShared.h"

#include <aygshell.h>
#include <platform/DeviceControl.h>
#include <platform/DeviceSimulator.h>
#include <windows.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace {

namespace control = platform::control;

constexpr COLORREF kRed = RGB(0xE0, 0x20, 0x20);
constexpr COLORREF kGreen = RGB(0x20, 0xC0, 0x40);
// The home screen's own colours (background and highlight) as a plug-in gets them.
constexpr COLORREF kHomeBackground = RGB(0x14, 0x2C, 0x5C);
constexpr COLORREF kHomeHighlight = RGB(0x38, 0x88, 0xD8);

std::string test_folder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, static_cast<size_t>(n > 0 ? n : 0));
    return path.substr(0, path.rfind('/'));
}

// A picture of the screen for a person to look at, under the build's test output folder.
std::string picture_path(const std::string& name)
{
    std::filesystem::path folder = std::filesystem::path(test_folder()).parent_path() / "test-output";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void set_text(HKEY root, const std::u16string& path, LPCWSTR name, const std::u16string& text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void set_dword(HKEY root, const std::u16string& path, LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
}

class HomeScreens : public testdevice::DeviceTest {
protected:
    HomeScreens()
    {
        m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HomeItemShared), kHomeItemSection);
        shared = static_cast<HomeItemShared*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, 0));
        shared->colour = kRed;
    }
    ~HomeScreens() override
    {
        if (m_device && HasFailure())
            m_device->Call("screenshot " + picture_path("home-screen-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".png"));
        m_device.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        UnmapViewOfFile(shared);
        CloseHandle(m_mapping);
    }

    // Starts the home screen on this root with the platform type given.
    void StartHost(const char* platform_type)
    {
        m_pid = control::StartHomeScreen(platform_type);
        ASSERT_GT(m_pid, 0);
        m_device = std::make_unique<control::Client>(m_pid, 60000);
        ASSERT_TRUE(m_device->connected());
        ASSERT_TRUE(m_device->WaitIdle());
    }

    control::Client& Device() { return *m_device; }

    std::optional<control::WindowInfo> Find(const std::u16string& class_name)
    {
        for (const auto& w : m_device->Windows())
            if (w.class_name == class_name && w.visible)
                return w;
        return std::nullopt;
    }

    // Waits until the home screen recorded `line` and is idle again.
    bool Recorded(const std::string& line)
    {
        return eventually([&] { return contains(m_device->Records("home"), line); }) && m_device->WaitIdle();
    }

    bool Broadcast(UINT message, WPARAM wparam, LPARAM lparam) { return PostMessageW(HWND_BROADCAST, message, wparam, lparam); }

    std::u16string module_path { platform::DevicePathFromHostPath(test_folder() + "/homeitem.dll") };
    HomeItemShared* shared { nullptr };

private:
    HANDLE m_mapping { nullptr };
    pid_t m_pid { -1 };
    std::unique_ptr<control::Client> m_device;
};

const std::u16string kItems = u"Software\\Microsoft\\Today\\Items\\";

TEST_F(HomeScreens, TodayItemShowsAfterItsRefreshQueryAndRepaintsWhenAnotherProcessInvalidatesIt)
{
    set_text(HKEY_LOCAL_MACHINE, kItems + u"Test", u"DLL", module_path);
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Test", u"Type", 4);
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Test", u"Enabled", 1);
    set_text(HKEY_LOCAL_MACHINE, kItems + u"Hidden", u"DLL", module_path); // declines: not enabled
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Hidden", u"Type", 4);
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Hidden", u"Enabled", 0);
    set_text(HKEY_LOCAL_MACHINE, kItems + u"Broken", u"DLL", u"\\Windows\\missing.dll");
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Broken", u"Type", 4);
    StartHost("PocketPC");

    auto records = Device().Records("home");
    EXPECT_TRUE(contains(records, "item Test"));
    EXPECT_TRUE(contains(records, "declined Hidden"));
    EXPECT_TRUE(contains(records, "unusable Broken"));
    EXPECT_TRUE(contains(records, "height Test " + std::to_string(kHomeItemHeight)));

    auto today = Find(u"TodayScreen");
    auto item = Find(u"HomeTestItem");
    ASSERT_TRUE(today && item);
    EXPECT_EQ(item->depth, 1);
    EXPECT_EQ(item->rect.top - today->rect.top, 24) << "under the date";
    EXPECT_EQ(item->rect.bottom - item->rect.top, kHomeItemHeight);
    EXPECT_EQ(item->rect.right - item->rect.left, today->rect.right - today->rect.left);
    EXPECT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item->hwnd)), shared->item_window);

    const int square_x = item->rect.left + kHomeItemSquare + 2, square_y = item->rect.top + kHomeItemSquare + 2;
    EXPECT_EQ(Device().Pixel(square_x, square_y), kRed);
    // The item's background is the Today screen's, drawn behind it (no seam at its lower edge).
    const int x = item->rect.right - 3;
    COLORREF inside = Device().Pixel(x, item->rect.bottom - 1), below = Device().Pixel(x, item->rect.bottom + 3);
    EXPECT_NE(inside, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_LE(std::abs(int(GetBValue(inside)) - int(GetBValue(below))) + std::abs(int(GetRValue(inside)) - int(GetRValue(below))), 4);

    // The refresh query comes again every two seconds of device time, and not while it stands.
    platform::simulator::HoldClock();
    ASSERT_TRUE(Device().WaitIdle());
    const int queries = shared->queries;
    EXPECT_GE(queries, 1);
    platform::simulator::AdvanceClock(2000);
    EXPECT_TRUE(eventually([&] { return shared->queries == queries + 1; }));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(shared->queries, queries + 1);
    platform::simulator::RunClock();

    // The program's side: a new colour, then the item's window invalidated from this process.
    shared->colour = kGreen;
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(shared->item_window));
    ASSERT_TRUE(InvalidateRect(window, nullptr, TRUE));
    EXPECT_TRUE(eventually([&] { return Device().Pixel(square_x, square_y) == kGreen; }));
    EXPECT_TRUE(Device().Call("screenshot " + picture_path("home-today.png")).ok);

    // Taken out of the list: the broadcast reloads it, the item is told before it goes.
    set_dword(HKEY_LOCAL_MACHINE, kItems + u"Test", u"Enabled", 0);
    ASSERT_TRUE(Broadcast(WM_WININICHANGE, 0xF2, 0));
    ASSERT_TRUE(Recorded("declined Test"));
    EXPECT_FALSE(Find(u"HomeTestItem"));
    EXPECT_EQ(shared->cleared, 1);
    EXPECT_NE(Device().Pixel(square_x, square_y), kGreen);
}

// A script starts it through devicectl, which answers its process id, and drives it the same way.
TEST_F(HomeScreens, AScriptStartsTheHomeScreenThroughDevicectl)
{
    std::string command = std::string(YARVO_DEVICECTL) + " --root '" + root + "' home SmartPhone";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int pid = 0;
    EXPECT_EQ(std::fscanf(pipe, "%d", &pid), 1);
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_GT(pid, 0);
    {
        control::Client client(pid, 60000);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.WaitIdle());
        // A keypad phone comes with a scheme of its own, chosen until the user chooses another.
        EXPECT_TRUE(contains(client.Records("home"), "scheme \\Windows\\default.home.xml")) << "the phone's own scheme";
        bool listed = false;
        for (const auto& w : client.Windows())
            listed = listed || w.class_name == u"HomeScreen";
        EXPECT_TRUE(listed);
    }
    kill(pid, SIGKILL);
}

std::string scheme(const std::string& title, const std::vector<std::string>& plugins)
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<home>\r\n\t<title>" + title + "</title>\r\n\t<default font-face=\"Tahoma\"/>\r\n";
    for (const auto& plugin : plugins)
        text += "\t" + plugin + "\r\n";
    return text + "</home>\r\n";
}

std::string plugin_element(const std::string& clsid, const std::string& name)
{
    return "<plugin clsid=\"" + clsid + "\" name=\"" + name + "\">\r\n\t</plugin>";
}

TEST_F(HomeScreens, HomeScreenCreatesItsPluginsThroughTheRegistryAndReloadsOnTheBroadcast)
{
    WCHAR clsid_text[40];
    StringFromGUID2(CLSID_TestHomePlugin, clsid_text, 40);
    const std::string clsid = platform::Utf8FromWide(clsid_text);
    const std::u16string class_key = u"CLSID\\" + std::u16string(clsid_text);
    set_text(HKEY_CLASSES_ROOT, class_key, nullptr, u"Test home plug-in");
    set_text(HKEY_CLASSES_ROOT, class_key + u"\\InprocServer32", nullptr, module_path);
    CreateDirectoryW(u"\\Application Data", nullptr);
    CreateDirectoryW(u"\\Application Data\\Home", nullptr);
    const std::string nobody = "{00000000-0000-0000-0000-0000000000AA}";
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Application Data\\Home\\first.home.xml",
                                            scheme("Default", { plugin_element(clsid, "First"), plugin_element(nobody, "Nobody"),
                                                                plugin_element(clsid, "Second") })));
    set_text(HKEY_CURRENT_USER, u"ControlPanel\\Home", u"Scheme", u"\\Application Data\\Home\\first.home.xml");
    StartHost("SmartPhone");

    auto records = Device().Records("home");
    EXPECT_TRUE(contains(records, "scheme \\Application Data\\Home\\first.home.xml"));
    EXPECT_TRUE(contains(records, "plugin First " + std::to_string(kHomePluginHeight)));
    EXPECT_TRUE(contains(records, "plugin Second " + std::to_string(kHomePluginHeight)));
    EXPECT_TRUE(contains(records, "unusable " + nobody));
    EXPECT_EQ(shared->plugins, 2);

    auto home = Find(u"HomeScreen");
    ASSERT_TRUE(home);
    const int top = home->rect.top + 26; // under the title
    const int square_x = kHomeItemSquare + 2, edge_x = home->rect.right - 3;
    auto row = [&](int index) { return top + index * kHomePluginHeight + kHomeItemSquare + 2; };
    EXPECT_EQ(Device().Pixel(square_x, row(0)), kRed);
    EXPECT_EQ(Device().Pixel(square_x, row(1)), kRed);
    EXPECT_EQ(Device().Pixel(edge_x, row(0)), kHomeHighlight) << "the first plug-in is selected";
    EXPECT_EQ(Device().Pixel(edge_x, row(1)), kHomeBackground);

    // The keys move the selection and act on the selected plug-in.
    ASSERT_TRUE(Device().Key(VK_DOWN));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(Device().Pixel(edge_x, row(0)), kHomeBackground);
    EXPECT_EQ(Device().Pixel(edge_x, row(1)), kHomeHighlight);
    // The action key reaches the selected plug-in, which grows (the one below moves down) and
    // asks for a timer that runs on the device clock.
    platform::simulator::HoldClock();
    ASSERT_TRUE(Device().Key(VK_RETURN));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(shared->actions, 1);
    EXPECT_TRUE(contains(Device().Records("home"), "height Second " + std::to_string(kHomePluginGrownHeight)));
    EXPECT_EQ(Device().Pixel(edge_x, top + kHomePluginHeight + kHomePluginGrownHeight - 2), kHomeHighlight);
    EXPECT_EQ(Device().Pixel(edge_x, top + kHomePluginHeight + kHomePluginGrownHeight + 2), kHomeBackground);
    platform::simulator::AdvanceClock(kHomePluginTimer - 1);
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(shared->timers, 0);
    platform::simulator::AdvanceClock(1);
    EXPECT_TRUE(eventually([&] { return shared->timers == 1; }));
    platform::simulator::RunClock();

    // A data change told from this process reaches both plug-ins of the class, which redraw.
    shared->colour = kGreen;
    ASSERT_EQ(SHOnPluginDataChange(&CLSID_TestHomePlugin), S_OK);
    ASSERT_TRUE(Recorded("datachange " + clsid));
    EXPECT_EQ(shared->data_changes, 2);
    EXPECT_TRUE(eventually([&] { return Device().Pixel(square_x, row(0)) == kGreen && Device().Pixel(square_x, row(1)) == kGreen; }));
    EXPECT_TRUE(Device().Call("screenshot " + picture_path("home-smartphone.png")).ok);

    // Another scheme selected and announced: the plug-ins are let go with a null site first, the
    // new scheme's are made.
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Application Data\\Home\\second.home.xml",
                                            scheme("Other", { plugin_element(clsid, "Only") })));
    set_text(HKEY_CURRENT_USER, u"ControlPanel\\Home", u"Scheme", u"\\Application Data\\Home\\second.home.xml");
    ASSERT_TRUE(Broadcast(WM_WININICHANGE, 0xF2, 0));
    ASSERT_TRUE(Recorded("plugin Only " + std::to_string(kHomePluginHeight)));
    EXPECT_TRUE(contains(Device().Records("home"), "scheme \\Application Data\\Home\\second.home.xml"));
    EXPECT_EQ(shared->plugins, 1);
    EXPECT_EQ(shared->released_with_site, 0);
    EXPECT_EQ(Device().Pixel(square_x, row(1)), kHomeBackground) << "one plug-in left";

    // A scheme that cannot be read falls back to the fail-safe one.
    set_text(HKEY_CURRENT_USER, u"ControlPanel\\Home", u"Scheme", u"\\Application Data\\Home\\missing.home.xml");
    set_text(HKEY_CURRENT_USER, u"ControlPanel\\Home", u"SchemeFailSafe", u"\\Application Data\\Home\\first.home.xml");
    ASSERT_TRUE(Broadcast(WM_WININICHANGE, 0xF2, 0));
    ASSERT_TRUE(eventually([&] {
        auto lines = Device().Records("home");
        return std::count(lines.begin(), lines.end(), "scheme \\Application Data\\Home\\first.home.xml") == 2;
    }));
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_EQ(shared->plugins, 2);
}

}
