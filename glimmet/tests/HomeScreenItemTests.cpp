// The item on the phone's home screen, a process of its own that loads glimmet.dll from the
// registry: the Today screen's item and the Smartphone home screen's plug-in draw what the
// program's copy shares, repaint when it changes, and bring the program to the front when tapped.
// Pictures of both go to gallery/ in the build folder.
#include "GlimmetFixture.h"

#include <TodayItemPainter.h>

#include <platform/DeviceControl.h>

#include <shellapi.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

namespace control = platform::control;
using glimmettest::BroadcastListener;
using glimmettest::GlimmetTest;
using glimmettest::kItemPremium;

const std::string kScheme = "<?xml version=\"1.0\"?>\r\n<home>\r\n\t<title>Default</title>\r\n\t<default font-face=\"Tahoma\"/>\r\n</home>\r\n";

bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump::For(std::chrono::milliseconds(5));
    }
    return true;
}

class HomeScreenItemTest : public GlimmetTest {
protected:
    void TearDown() override
    {
        m_device.reset();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        GlimmetTest::TearDown();
    }

    // The program's side: the plug-in started with an account signed in and three unread messages.
    void RunProgram()
    {
        QV_SetVariantLong(kVariantPrivileges, kItemPremium);
        LoadAndStart();
        SetPrimary("Ada Lovelace", "ada", 1, 1);
        QV_SetVariantLong(kVariantUnreadCount, 3);
        QV_SetSettingLong("Core/Glimmet", 1);
        QV_EventRaise("glimmet.enabled", nullptr);
    }

    void StartHost(const char* platformType)
    {
        m_pid = control::StartHomeScreen(platformType);
        ASSERT_GT(m_pid, 0);
        m_device = std::make_unique<control::Client>(m_pid, 60000);
        ASSERT_TRUE(m_device->connected());
        ASSERT_TRUE(m_device->WaitIdle());
    }

    std::optional<control::WindowInfo> Find(const std::u16string& className)
    {
        for (const auto& w : m_device->Windows())
            if (w.class_name == className && w.visible)
                return w;
        return std::nullopt;
    }

    // The screen's colours along a row of the rectangle, every other pixel.
    std::vector<COLORREF> Row(const RECT& rect, int y)
    {
        std::vector<COLORREF> colours;
        for (int x = rect.left; x < rect.right; x += 2)
            colours.push_back(m_device->Pixel(x, y));
        return colours;
    }

    // How many pixels of the rectangle's text rows (right of the icon) differ from `background`.
    int InkedPixels(const RECT& rect, int textLeft, COLORREF background)
    {
        int inked = 0;
        for (int y = rect.top; y < rect.bottom; y += 2)
            for (int x = textLeft; x < rect.right; x += 3)
                inked += m_device->Pixel(x, y) != background;
        return inked;
    }

    // The opaque pixels of an icon of the program's file drawn at `size`: by position, the colour;
    // partly transparent pixels are left out, as they take the screen's colour behind them.
    struct OpaquePixel {
        int x, y;
        COLORREF colour;
    };
    static std::vector<OpaquePixel> ProgramIcon(int id, int size)
    {
        HICON icon = nullptr;
        EXPECT_EQ(ExtractIconExW(u"\\Program Files\\Yarvo\\Yarvo.exe", -id, &icon, nullptr, 1), 1u);
        std::vector<OpaquePixel> pixels;
        if (!icon)
            return pixels;
        HDC screen = GetDC(nullptr);
        HDC on[2] = { CreateCompatibleDC(screen), CreateCompatibleDC(screen) };
        HBITMAP bitmaps[2] = { CreateCompatibleBitmap(screen, size, size), CreateCompatibleBitmap(screen, size, size) };
        const COLORREF backgrounds[2] = { RGB(255, 0, 255), RGB(0, 255, 255) };
        HGDIOBJ old[2];
        for (int i = 0; i < 2; ++i) {
            old[i] = SelectObject(on[i], bitmaps[i]);
            RECT all { 0, 0, size, size };
            HBRUSH brush = CreateSolidBrush(backgrounds[i]);
            FillRect(on[i], &all, brush);
            DeleteObject(brush);
            DrawIconEx(on[i], 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        }
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (GetPixel(on[0], x, y) == GetPixel(on[1], x, y))
                    pixels.push_back({ x, y, GetPixel(on[0], x, y) });
        for (int i = 0; i < 2; ++i) {
            SelectObject(on[i], old[i]);
            DeleteObject(bitmaps[i]);
            DeleteDC(on[i]);
        }
        ReleaseDC(nullptr, screen);
        DestroyIcon(icon);
        return pixels;
    }
    // The share of the icon's opaque pixels (every other one) the screen shows at (left, top).
    double ShareLike(const std::vector<OpaquePixel>& icon, int left, int top)
    {
        int alike = 0;
        int looked = 0;
        for (size_t i = 0; i < icon.size(); i += 2, ++looked)
            alike += m_device->Pixel(left + icon[i].x, top + icon[i].y) == icon[i].colour;
        return looked ? static_cast<double>(alike) / looked : 0.0;
    }

    void Picture(const std::string& name)
    {
        const std::filesystem::path folder = YARVO_GALLERY_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(m_device->Call("screenshot " + (folder / name).string()).ok);
    }

    control::Client& Device() { return *m_device; }

private:
    pid_t m_pid { -1 };
    std::unique_ptr<control::Client> m_device;
};

TEST_F(HomeScreenItemTest, TodayItemShowsTheAccountAndRepaintsWhenTheProgramsStateChanges)
{
    BroadcastListener listener;
    RunProgram();
    StartHost("PocketPC");
    ASSERT_TRUE(Eventually([&] { return Find(u"QV_TODAY_ITEM_QV").has_value(); }));
    const control::WindowInfo item = *Find(u"QV_TODAY_ITEM_QV");
    EXPECT_EQ(item.text, u"Yarvo");
    const int lineHeight = GetTodayItemLineHeight();
    EXPECT_EQ(item.rect.bottom - item.rect.top, 2 * lineHeight + lineHeight / 2);
    EXPECT_EQ(shared->itemWindow, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item.hwnd)));
    ASSERT_TRUE(Device().WaitIdle());
    Picture("today-item-pocketpc.png");

    // The program's icon at the left, centred in the row's height.
    const int height = item.rect.bottom - item.rect.top;
    const int iconSize = height > 46 ? 44 : height > 34 ? 32 : height > 24 ? 22 : 16;
    const int textLeft = item.rect.left + (height - iconSize) + iconSize;
    const COLORREF background = Device().Pixel(item.rect.right - 2, item.rect.top + 1);
    int iconPixels = 0;
    for (int y = item.rect.top; y < item.rect.bottom; ++y)
        iconPixels += Device().Pixel(item.rect.left + height / 2, y) != background;
    EXPECT_GT(iconPixels, iconSize / 2) << "the icon";
    // It is the program's own icon (100), not the first icon group of its file (a named one).
    EXPECT_GT(ShareLike(ProgramIcon(100, iconSize), item.rect.left + (height - iconSize) / 2,
                        item.rect.top + (height - iconSize) / 2),
              0.9);
    const int inkedBefore = InkedPixels(item.rect, textLeft, background);
    EXPECT_GT(inkedBefore, 20) << "two lines of text";

    // A new unread count reaches the shell's window from this process.
    const std::vector<COLORREF> before = Row(item.rect, item.rect.top + lineHeight / 4 + lineHeight + lineHeight / 2);
    QV_SetVariantLong(kVariantUnreadCount, 1);
    EXPECT_EQ(shared->unreadCount, 1);
    EXPECT_TRUE(Eventually([&] {
        return Device().WaitIdle() && Row(item.rect, item.rect.top + lineHeight / 4 + lineHeight + lineHeight / 2) != before;
    })) << "the second line changed";

    // A tap while the program runs brings it to the front.
    Device().Tap((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
    EXPECT_TRUE(Eventually([&] { return listener.Activations() == 1; }));
    for (const std::string& line : Device().Records("shell"))
        EXPECT_EQ(line.find("program"), std::string::npos) << "no second instance: " << line;

    // The program stops: the item says so.
    QV_PluginStopAll();
    EXPECT_TRUE(Eventually([&] { return Device().WaitIdle() && Row(item.rect, item.rect.top + lineHeight / 4 + lineHeight + lineHeight / 2) != before; }));
    ASSERT_TRUE(Device().WaitIdle());
    Picture("today-item-pocketpc-stopped.png");
}

TEST_F(HomeScreenItemTest, SmartphonePluginDrawsTheSameLinesAndActsOnTheActionKey)
{
    testdevice::ScreenScope screen(240, 320, 96, u"SmartPhone");
    CreateDirectoryW(u"\\Windows", nullptr);
    CreateDirectoryW(u"\\Application Data", nullptr);
    CreateDirectoryW(u"\\Application Data\\Home", nullptr);
    ASSERT_TRUE(testdevice::WriteDeviceFile(u"\\Windows\\default.home.xml", kScheme));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Home", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    const std::u16string path = u"\\Windows\\default.home.xml";
    RegSetValueExW(key, u"Scheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), static_cast<DWORD>((path.size() + 1) * 2));
    RegCloseKey(key);

    BroadcastListener listener;
    RunProgram();
    StartHost("SmartPhone");
    const std::string plugin = "plugin Yarvo " + std::to_string(2 * GetTodayItemLineHeight());
    ASSERT_TRUE(Eventually([&] {
        auto lines = Device().Records("home");
        for (const std::string& line : lines)
            if (line.find(plugin) != std::string::npos)
                return true;
        return false;
    })) << plugin;
    ASSERT_TRUE(Device().WaitIdle());
    Picture("home-plugin-smartphone.png");

    // The plug-in is the selected one: the action key reaches it.
    ASSERT_TRUE(Device().Key(VK_RETURN));
    EXPECT_TRUE(Eventually([&] { return listener.Activations() == 1; }));
}

}
