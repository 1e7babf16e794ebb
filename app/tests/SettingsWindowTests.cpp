// The settings window reached from the main menu, and its general tab: one window at a time,
// confirm storing every page and telling the user once when a change waits for a restart, and
// the start-up shortcut and options of the general page.
#include "ProgramLoop.h"
#include "SettingsWindowFixture.h"

#include "shell/GeneralPage.h"
#include "shell/StartupShortcut.h"

#include <api/Settings.h>
#include <toolkit/KineticScrollView.h>

namespace {

bool ShortcutExists()
{
    return GetFileAttributesW(GetStartupShortcutPath(u"Yarvo").c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(SettingsWindowTest, TheMenuCommandOpensOneWindowAndANewOneAfterItClosed)
{
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    WCHAR title[64] {};
    GetWindowTextW(window->hwnd(), title, 64);
    EXPECT_EQ(std::u16string(title), Phrase("settings"));
    EXPECT_EQ(platform_test::SoftKeyText(window->hwnd(), 0), Phrase("ok"));
    EXPECT_EQ(platform_test::SoftKeyText(window->hwnd(), 1), Phrase("cancel"));
    EXPECT_EQ(window->Heading(), Phrase("general")) << "the first page is shown, headed by its title";

    EXPECT_EQ(Open(), window) << "a second command shows the same window";
    ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 1));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Components().settingsWindow, nullptr) << "cancel closes it and empties its slot";
    SettingsWindow* again = Open();
    ASSERT_NE(again, nullptr);
}

TEST_F(SettingsWindowTest, ConfirmWithoutAChangeClosesWithoutAQuestion)
{
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    Confirm(window);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Components().settingsWindow, nullptr);
    EXPECT_EQ(QV_GetSettingLong("Core/ConfirmExit", -1), 1) << "the shown values are stored";
}

struct GeneralCase {
    const char* title;
    size_t box;
    const char* setting;
    bool restart;
};

class GeneralPageBoxes : public SettingsWindowTest, public ::testing::WithParamInterface<GeneralCase> {
};

TEST_P(GeneralPageBoxes, ATickedBoxIsStoredAndOnlySpamFiltersWaitForARestart)
{
    const GeneralCase& c = GetParam();
    SettingsWindow* window = Open();
    auto* page = FindPage<GeneralPage>(window);
    ASSERT_NE(page, nullptr);
    SettingCheckBox& box = page->Box(c.box);
    ASSERT_STREQ(box.Setting(), c.setting);
    bool before = box.IsChecked();
    box.SetChecked(!before);
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong(c.setting, -1), before ? 0 : 1);
    EXPECT_EQ(boxes, c.restart ? std::vector<std::u16string> { Phrase("changes require restart") }
                               : std::vector<std::u16string> {});
    EXPECT_EQ(Components().settingsWindow, nullptr) << "a restart notice still closes the window";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralPageBoxes,
    ::testing::Values(GeneralCase { "PowerSave", 0, "advanced.powersave", false },
                      GeneralCase { "ConfirmExit", 1, "Core/ConfirmExit", false },
                      GeneralCase { "Kinetic", 2, kSettingKineticScrolling, false },
                      GeneralCase { "ConfirmCloseChat", 3, "Core/ConfirmMessageWndClose", false },
                      GeneralCase { "PrimarySpamFilter", 4, "Connection/EnablePrimarySpamFilter", true },
                      GeneralCase { "OtherSpamFilter", 5, "Connection/EnableSpamFilter", true }),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(SettingsWindowTest, RunAtStartupMakesAndRemovesTheShortcut)
{
    QV_SetSettingString("ExecutablePath", "\\Program Files\\Yarvo\\Yarvo.exe");
    // The phone's Startup folder.
    CreateDirectoryW(u"\\Windows", nullptr);
    CreateDirectoryW(u"\\Windows\\StartUp", nullptr);
    SettingsWindow* window = Open();
    auto* page = FindPage<GeneralPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->RunAtStartup().IsChecked());
    Tap(page->RunAtStartup().hwnd());
    EXPECT_TRUE(page->RunAtStartup().IsChecked()) << "a tap ticks it";
    Confirm(window);
    EXPECT_TRUE(ShortcutExists());

    window = Open();
    page = FindPage<GeneralPage>(window);
    EXPECT_TRUE(page->RunAtStartup().IsChecked()) << "the box follows the file";
    Tap(page->RunAtStartup().hwnd());
    Confirm(window);
    EXPECT_FALSE(ShortcutExists());
}

TEST_F(SettingsWindowTest, PicturesOfEveryTab)
{
    // A premium account, so that its tab is among them.
    QV_SetVariantLong(kVariantPrivileges, 0x100800);
    for (const ScreenSize& size : kScreenSizes) {
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        FreshScreen screen(size);
        mainWindow = GetMainWindow();
        SettingsWindow* window = Open();
        ASSERT_NE(window, nullptr);
        for (size_t tab = 0; tab < window->Pages().size(); ++tab) {
            SelectFormTab(*window, static_cast<int>(tab));
            Picture("settings-" + std::string(window->Pages()[tab]->GetTitleKey()) + "-" + size.Name());
        }
        Close();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

}
