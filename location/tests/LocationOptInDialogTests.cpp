// The opt-in dialog as the user meets it: the disclaimer full screen above "No" and "I agree";
// agreeing records the opt-in for the signed-in user and carries out the switch that asked for it,
// declining changes nothing.
#include "LocationTest.h"

#include "LocationModule.h"
#include "LocationNames.h"
#include "LocationOptInDialog.h"
#include "LocationPlugin.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <platform_shell_test.h>
#include <platform_test.h>

#include <filesystem>

namespace {

using locationtest::LocationTest;

class LocationOptInDialogTest : public LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        // The soft keys are packed into this program, as into location.dll.
        SetLocationModule(GetModuleHandleW(nullptr));
        SignInAs(1001);
        plugin = &LocationPlugin::Get();
        plugin->Start();
        SetConnectionState(100);
    }

    void TearDown() override
    {
        if (LocationOptInDialog* dialog = LocationOptInDialog::Existing())
            DestroyWindow(dialog->hwnd());
        delete LocationPlugin::Existing();
        LocationTest::TearDown();
    }

    // Asks for `mode`; the dialog that opens.
    HWND Ask(int32_t mode, bool store)
    {
        plugin->SetLocationMode(mode, store);
        PlatformTest_RunUntilIdle();
        LocationOptInDialog* dialog = LocationOptInDialog::Existing();
        return dialog ? dialog->hwnd() : nullptr;
    }

    LocationPlugin* plugin { nullptr };
};

TEST_F(LocationOptInDialogTest, AgreeingRecordsTheOptInAndSwitchesAsAsked)
{
    const struct {
        int32_t mode;
        bool store;
        int32_t stored;
    } cases[] = { { kLocationModeGps, true, kLocationModeGps }, { kLocationModeBeacons, false, kLocationModeOff } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        QV_SetSettingLong(kSettingLocationOptIn, 0);
        QV_SetSettingString(kSettingLocationLastUser, "");
        plugin->SetLocationMode(kLocationModeOff, true);
        HWND dialog = Ask(c.mode, c.store);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(plugin->Mode(), kLocationModeOff) << "nothing changes before the answer";
        EXPECT_EQ(platform_test::SoftKeyText(dialog, 0), u"No");
        EXPECT_EQ(platform_test::SoftKeyText(dialog, 1), u"I agree");
        ASSERT_TRUE(platform_test::PressSoftKey(dialog, 1));
        PlatformTest_RunUntilIdle();
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(LocationOptInDialog::Existing(), nullptr);
        EXPECT_EQ(QV_GetSettingLong(kSettingLocationOptIn, 0), 1);
        char user[128] = {};
        QV_GetSettingString(kSettingLocationLastUser, "", user, sizeof user);
        EXPECT_STREQ(user, "1001");
        EXPECT_EQ(plugin->Mode(), c.mode);
        EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), c.stored);
    }
}

TEST_F(LocationOptInDialogTest, DecliningChangesNothing)
{
    HWND dialog = Ask(kLocationModeBeacons, true);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(platform_test::PressSoftKey(dialog, 0));
    PlatformTest_RunUntilIdle();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationOptIn, 0), 0);
    char user[128] = {};
    QV_GetSettingString(kSettingLocationLastUser, "", user, sizeof user);
    EXPECT_STREQ(user, "");
    EXPECT_EQ(plugin->Mode(), kLocationModeOff);
    EXPECT_EQ(QV_GetSettingLong(kSettingLocationMode, -1), kLocationModeOff);

    EXPECT_NE(Ask(kLocationModeBeacons, true), dialog) << "the next request opens a fresh dialog";
}

TEST_F(LocationOptInDialogTest, OneDialogForRepeatedRequestsAndTheLastRequestHolds)
{
    HWND first = Ask(kLocationModeBeacons, true);
    HWND second = Ask(kLocationModeGps, true);
    EXPECT_EQ(first, second);
    ASSERT_TRUE(platform_test::PressSoftKey(second, 1));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(plugin->Mode(), kLocationModeGps);
}

// The dialog covers what lay under it with its own background around the disclaimer, which
// takes the focus (to scroll by keys) without showing a caret in text that cannot be edited.
TEST_F(LocationOptInDialogTest, TheDisclaimerStandsOnTheDialogsBackgroundWithoutACaret)
{
    // What lay under the dialog: the whole screen in a colour no theme uses.
    const COLORREF under = RGB(255, 0, 255);
    HDC screen = GetDC(nullptr);
    RECT all { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    HBRUSH brush = CreateSolidBrush(under);
    FillRect(screen, &all, brush);
    DeleteObject(brush);
    ReleaseDC(nullptr, screen);

    HWND dialog = Ask(kLocationModeBeacons, true);
    ASSERT_NE(dialog, nullptr);
    PlatformTest_RunUntilIdle();
    HWND disclaimer = GetFocus();
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(GetParent(disclaimer), dialog) << "the disclaimer has the focus";
    RECT form {};
    RECT text {};
    GetWindowRect(dialog, &form);
    GetWindowRect(disclaimer, &text);
    int uncovered = 0;
    for (int y = form.top; y < form.bottom; y += 2)
        for (int x = form.left; x < form.right; x += 2)
            uncovered += PlatformTest_ScreenPixel(x, y) == under;
    EXPECT_EQ(uncovered, 0) << "every pixel of the dialog is painted";

    // The caret would stand at the text's start: a bar down the formatting rectangle's left edge.
    RECT format {};
    SendMessageW(disclaimer, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const COLORREF background = PlatformTest_ScreenPixel(text.right - 2, text.bottom - 2);
    int barRows = 0;
    for (int y = format.top + 2; y < format.top + 9; ++y)
        barRows += PlatformTest_ScreenPixel(text.left + format.left, text.top + y) != background;
    EXPECT_LT(barRows, 7) << "no caret";
}

// The disclaimer at both screen sizes, for people to look at.
TEST_F(LocationOptInDialogTest, PicturesOfTheDisclaimer)
{
    const std::filesystem::path folder = YARVO_GALLERY_DIR;
    std::filesystem::create_directories(folder);
    struct Size {
        int width, height, dpi;
        const char16_t* platform;
    };
    for (const Size& size : { Size { 240, 320, 96, u"PocketPC" }, Size { 480, 640, 192, u"PocketPC" },
                              Size { 240, 320, 96, u"SmartPhone" } }) {
        testdevice::ScreenScope screen(size.width, size.height, size.dpi, size.platform);
        if (HWND bar = FindWindowW(u"HHTaskBar", nullptr))
            DestroyWindow(bar);
        ResetFonts();
        HWND dialog = Ask(kLocationModeBeacons, true);
        ASSERT_NE(dialog, nullptr);
        RECT area {};
        GetWindowRect(dialog, &area);
        EXPECT_EQ(area.right - area.left, size.width) << "full width";
        const std::string name = "location-optin-" + std::string(size.platform == std::u16string(u"SmartPhone") ? "smartphone-" : "")
            + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png";
        EXPECT_TRUE(PlatformTest_SaveScreenshot((folder / name).string().c_str()));
        DestroyWindow(dialog);
        PlatformTest_RunUntilIdle();
    }
}

}
