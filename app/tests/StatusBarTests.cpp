// The main window's status bar: what its two lines say in each connection state, its sign-in
// progress bar beside the text it replaces, its animation, and Enter opening the service menu.
#include "shell/ComponentTable.h"
#include "shell/MainWindow.h"
#include "shell/StatusBar.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// A nickname too long for the bar gives way: it is cut short, and what the connection is doing is
// read whole after it. Found by its fully inked pixels, drawn alone in the bar's font.
TEST_F(StatusBarTest, ALongNicknameIsCutSoThePresenceStaysWhole)
{
    ASSERT_NE(Bar(), nullptr);
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    const std::u16string presence = u" - " + Utf8ToWide(QV_GetPhrase("online"));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, GetSmallBoldFont()->Handle());
    RECT size {};
    DrawTextW(dc, presence.c_str(), -1, &size, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.right;
    info.bmiHeader.biHeight = -size.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, picture);
    PatBlt(dc, 0, 0, size.right, size.bottom, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, presence.c_str(), -1, &size, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    struct Spot {
        int x, y;
        bool ink;
    };
    std::vector<Spot> spots;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < size.bottom; ++y)
        for (int x = 0; x < size.right; ++x) {
            const uint32_t pixel = pixels[y * size.right + x] & 0xFFFFFF;
            if (pixel == 0 || pixel == 0xFFFFFF)
                spots.push_back({ x, y, pixel == 0 });
        }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);

    auto presenceShown = [&] {
        UpdateWindow(Bar()->hwnd());
        RECT client {};
        GetClientRect(Bar()->hwnd(), &client);
        POINT origin { 0, 0 };
        ClientToScreen(Bar()->hwnd(), &origin);
        for (int top = 0; top + size.bottom <= client.bottom; ++top)
            for (int left = 0; left + size.right <= client.right; ++left) {
                bool match = true;
                for (const Spot& spot : spots) {
                    const bool ink
                        = PlatformTest_ScreenPixel(origin.x + left + spot.x, origin.y + top + spot.y) == theme.StatusBarText;
                    if (ink != spot.ink) {
                        match = false;
                        break;
                    }
                }
                if (match)
                    return true;
            }
        return false;
    };
    QV_SetVariantLong(kVariantConnectionState, 100);
    SetService("Anna", "anna", 1);
    EXPECT_TRUE(presenceShown()) << "the pattern is found where it is whole";
    SetService("Demo User With An Extremely Long Nickname Indeed", "demo", 1);
    EXPECT_TRUE(presenceShown());
    Save("status-bar-long-nickname-240x320");
}

// The name as it fits: whole, or cut and ended with dots, never past the room nor half a letter.
TEST_F(StatusBarTest, ANameIsCutToFitWithDotsAndNeverHalfALetter)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, GetSmallBoldFont()->Handle());
    auto width = [&](const std::u16string& text) {
        SIZE extent {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        return static_cast<int>(extent.cx);
    };
    const std::u16string longName = u"Demo User With An Extremely Long Nickname";
    const std::u16string emoji = u"Ab\U0001F600\U0001F600\U0001F600\U0001F600";
    struct Case {
        std::u16string text;
        int room;
        bool whole;
    };
    const Case cases[] = {
        { u"", 0, true },
        { u"Anna", width(u"Anna"), true },
        { longName, width(longName) - 1, false },
        { longName, 60, false },
        { longName, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text) + " in " + std::to_string(c.room));
        const std::u16string fitted = StatusBar::FitText(dc, c.text, c.room);
        if (c.whole) {
            EXPECT_EQ(fitted, c.text);
            continue;
        }
        ASSERT_GE(fitted.size(), 3u);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), u"...");
        EXPECT_EQ(c.text.rfind(fitted.substr(0, fitted.size() - 3), 0), 0u) << "the name's start";
        if (c.room >= width(u"...")) {
            EXPECT_LE(width(fitted), c.room);
        }
    }
    for (int room = 0; room < width(emoji); ++room) {
        const std::u16string fitted = StatusBar::FitText(dc, emoji, room);
        const std::u16string kept = fitted.substr(0, fitted.size() - 3);
        EXPECT_TRUE(kept.empty() || kept.back() < 0xD800 || kept.back() > 0xDBFF) << room;
    }
    DeleteDC(dc);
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
