// The main window's status bar: what its two lines say in each connection state, its sign-in
// progress bar beside the text it replaces, its animation, and Enter opening the service menu.
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"
#include "shell/StatusBar.h"

#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

class StatusBarTest : public testdevice::DeviceTest {
protected:
    StatusBarTest()
    {
        QV_SetSettingString("connection.user", "demo");
        window = GetMainWindow();
        primary.Reset(QV_GetPrimaryService());
    }
    ~StatusBarTest() override
    {
        testdevice::SaveScreenshotOnFailure("status-bar-");
        primary.Reset();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        QV_API_Cleanup();
        platform_test::ResetShell();
    }
    void SetService(const char* nickname, const char* userName, int32_t presence, const char* status = "")
    {
        ServiceData data {};
        data.size = sizeof data;
        data.mask = kServiceMaskNickname | kServiceMaskUserName | kServiceMaskAutoConnect | kServiceMaskStatusMessage;
        data.nickname = nickname;
        data.userName = userName;
        data.autoConnect = presence;
        data.statusMessage = status;
        QV_SetServiceData(primary.Get(), &data);
    }
    StatusBar* Bar() const
    {
        HWND child = GetWindow(window->hwnd(), GW_CHILD);
        for (; child; child = GetWindow(child, GW_HWNDNEXT))
            if (auto* bar = dynamic_cast<StatusBar*>(reinterpret_cast<Window*>(GetPropW(child, u"Yarvo"))))
                return bar;
        return nullptr;
    }
    void Save(const std::string& name)
    {
        UpdateWindow(window->hwnd());
        UpdateWindow(Bar()->hwnd());
        std::filesystem::create_directories(YARVO_GALLERY_DIR);
        PlatformTest_SaveScreenshot((std::string(YARVO_GALLERY_DIR) + "/" + name + ".png").c_str());
    }

    MainWindow* window { nullptr };
    OwnedService primary;
};

TEST_F(StatusBarTest, EachStateSaysWhatTheConnectionIsDoing)
{
    struct Case {
        int32_t state;
        const char* nickname;
        const char* userName;
        int32_t presence;
        int32_t unread;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        { 0, nullptr, nullptr, 0, 0, "Not connected", "No new messages" },
        { 10, nullptr, nullptr, 0, 0, "Dialing...", "No new messages" },
        { 30, nullptr, nullptr, 0, 0, "Connecting...", "No new messages" },
        { 35, nullptr, nullptr, 0, 0, "Asking the proxy...", "No new messages" },
        { 40, nullptr, nullptr, 0, 1, "Logging in...", "1 new message" },
        { 50, nullptr, nullptr, 0, 0, "Synchronizing...", "Contacts..." },
        { 60, nullptr, nullptr, 0, 0, "Synchronizing...", "Groups..." },
        { 70, nullptr, nullptr, 0, 3, "Synchronizing...", "3 new messages" },
        { 100, "Anna", "anna@example.com", 1, 0, "Anna - Online", "at the lake" },
        { 100, "Anna", "anna@example.com", 2, 0, "Anna - Away", "at the lake" },
        { 100, "", "anna@example.com", 5, 0, "anna@example.com - Busy", "at the lake" },
        { 100, "", "", 2, 0, "Away", "at the lake" },
        { 100, "Anna", nullptr, 3, 12, "Anna - Invisible", "12 new messages" },
        { 100, "Anna", nullptr, 4, 0, "Anna - ", "at the lake" },
        { 130, nullptr, nullptr, 0, 0, "Waiting to reconnect", "No new messages" },
        { 140, nullptr, nullptr, 0, 0, "Resuming session...", "No new messages" },
        { 150, nullptr, nullptr, 0, 0, "Unknown State", "No new messages" },
        { 160, nullptr, nullptr, 0, 0, "Unknown State", "No new messages" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + c.first);
        SetService(c.nickname, c.userName, c.presence, "at the lake");
        EXPECT_EQ(WideToUtf8(StatusBar::FirstLineText(c.state, primary.Get())), c.first);
        EXPECT_EQ(WideToUtf8(StatusBar::SecondLineText(c.state, c.unread, primary.Get())), c.second);
    }
    SetService("Anna", "anna", 1, "");
    EXPECT_EQ(WideToUtf8(StatusBar::SecondLineText(100, 0, primary.Get())), "No new messages");
}

TEST_F(StatusBarTest, TheProgressBarStaysInsideItsFrameWhateverTheCount)
{
    struct Case {
        int64_t done, total;
        int width, expected;
    };
    const Case cases[] = {
        { 0, 512, 200, 0 },
        { 256, 512, 200, 100 },
        { 512, 512, 200, 200 },
        { 3'000'000, 4'000'000, 470, 352 },
        { 8'000'000, 9'000'000, 470, 417 }, // past 32 bits when multiplied
        { 9'000'000, 8'000'000, 470, 470 }, // more done than announced
        { -5, 512, 200, 0 },
        { 5, 0, 200, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusBar::ProgressWidth(c.done, c.total, c.width), c.expected) << c.done << "/" << c.total;
}

TEST_F(StatusBarTest, SigningInShowsProgressAboveHalfAKilobyteAndAnimatesOnlyWhileConnecting)
{
    ASSERT_NE(Bar(), nullptr);
    ASSERT_TRUE(IsWindowVisible(Bar()->hwnd()));
    Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT client {};
    GetClientRect(Bar()->hwnd(), &client);
    auto fillPixels = [&] {
        UpdateWindow(Bar()->hwnd());
        POINT origin { 0, 0 };
        ClientToScreen(Bar()->hwnd(), &origin);
        int count = 0;
        for (int y = client.top; y < client.bottom; ++y)
            for (int x = client.left; x < client.right; ++x)
                count += PlatformTest_ScreenPixel(origin.x + x, origin.y + y) == theme.StatusBarFill;
        return count;
    };
    QV_SetVariantLong(kVariantPacketProgressDone, 256);
    QV_SetVariantLong(kVariantPacketProgressTotal, 511);
    QV_SetVariantLong(kVariantConnectionState, 40);
    const int withText = fillPixels();
    QV_SetVariantLong(kVariantPacketProgressTotal, 512);
    Bar()->Invalidate(false);
    const int withBar = fillPixels();
    EXPECT_GT(withBar, withText + 50) << "512 bytes show a half-filled bar, 511 the text";
    Save("status-bar-signing-in-240x320");
    EXPECT_TRUE(Bar()->IsAnimating());

    struct Row {
        int32_t state;
        bool animating;
    };
    for (const Row& row : { Row { 35, false }, Row { 30, true }, Row { 100, false }, Row { 150, false }, Row { 130, true },
                            Row { 0, false } }) {
        QV_SetVariantLong(kVariantConnectionState, row.state);
        EXPECT_EQ(Bar()->IsAnimating(), row.animating) << row.state;
    }
    SetService("Anna", "anna", 1, "at the lake");
    QV_SetVariantLong(kVariantConnectionState, 100);
    QV_SetVariantLong(kVariantUnreadCount, 3);
    Save("status-bar-online-unread-240x320");
}

TEST_F(StatusBarTest, EnterOpensThePrimaryServicesMenu)
{
    ASSERT_NE(Bar(), nullptr);
    SetService("Anna", "anna", 0);
    SetFocus(Bar()->hwnd());
    static std::optional<int> levels;
    static std::u16string firstItem;
    levels.reset();
    SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        levels = platform_test::PopupMenuLevels();
        platform_test::DismissPopupMenu();
    });
    PlatformTest_KeyPress(VK_RETURN);
    PlatformTest_RunUntilIdle();
    ASSERT_TRUE(levels.has_value()) << "no menu opened";
    EXPECT_EQ(*levels, 1);
}

}
