// The alerts and display tabs of the settings window: what they show of the stored settings,
// what they store on confirm, and what takes effect at once (the font size, the vibration
// length, the sound buttons).
#include "SettingsWindowFixture.h"

#include "chat/NewMessageNotifier.h"
#include "shell/AlertsPage.h"
#include "shell/DisplayPage.h"
#include "shell/TrayIcon.h"

#include <api/Settings.h>
#include <common/TextConversion.h>
#include <toolkit/FileBrowserList.h>
#include <toolkit/FileDialog.h>
#include <toolkit/FileItem.h>
#include <toolkit/FontCache.h>

#include <platform/DeviceSimulator.h>

namespace {

int g_refreshes = 0;

class SettingsPagesTest : public SettingsWindowTest {
protected:
    SettingsPagesTest()
    {
        // A sound an earlier test left playing would be cut, and told, in this one.
        PlaySoundW(nullptr, nullptr, 0);
        platform::simulator::Reset();
        m_refresh = QV_EventSubscribe([](void*, void*) -> intptr_t { return ++g_refreshes, 0; }, kEventGuiRefresh,
                                      nullptr, 0);
        g_refreshes = 0;
    }
    ~SettingsPagesTest() override
    {
        Close();
        QV_EventUnsubscribe(m_refresh);
        DeleteComponent(Components().trayIcon);
        DeleteComponent(Components().newMessageNotifier);
        ResetFonts();
    }

    static std::vector<std::string> Sounds() { return platform::simulator::RecordTexts("sound"); }

private:
    Subscription* m_refresh { nullptr };
};

// A WAVE file of a tenth of a second of silence, or bytes that are no sound at all.
void WriteSound(const WCHAR* path, bool playable)
{
    std::string bytes;
    if (playable) {
        const uint32_t rate = 8000, samples = 800;
        auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
        bytes += "RIFF";
        u32(36 + samples * 2);
        bytes += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        bytes += "data";
        u32(samples * 2);
        bytes.append(samples * 2, '\0');
    } else {
        bytes = "this is a text file, not a sound";
    }
    ASSERT_TRUE(testdevice::WriteDeviceFile(path, bytes));
}

TEST_F(SettingsPagesTest, TheDisplayPageShowsAndStoresItsSettings)
{
    QV_SetSettingLong("Display/TabSize", 2);
    QV_SetSettingLong("Display/CList/Size", 7);
    QV_SetSettingLong("Display/TabbedChat", 1);
    SettingsWindow* window = Open();
    auto* page = ShowPage<DisplayPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TabSize().Value(), 2);
    EXPECT_EQ(page->ListSize().Value(), 0) << "an unknown size shows as small";
    EXPECT_EQ(page->FontSize().Value(), 0);
    EXPECT_TRUE(page->Check(DisplayPage::TabbedChat).IsChecked());
    EXPECT_TRUE(page->Check(DisplayPage::ShowSmilies).IsChecked()) << "on unless stored off";
    EXPECT_FALSE(page->Check(DisplayPage::HideStatusBar).IsChecked());

    Tap(page->TabSize().buttons[0]->hwnd());
    Tap(page->ListSize().buttons[1]->hwnd());
    page->Check(DisplayPage::ShowSmilies).SetChecked(false);
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong("Display/TabSize", -1), 0);
    EXPECT_EQ(QV_GetSettingLong("Display/CList/Size", -1), 1);
    EXPECT_EQ(QV_GetSettingLong("Display/ShowSmilies", -1), 0);
    EXPECT_EQ(QV_GetSettingLong("Display/TabbedChat", -1), 1);
    EXPECT_EQ(g_refreshes, 1) << "a new tab size redraws every window once";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsPagesTest, ConfirmingAnUnchangedDisplayPageRedrawsNothing)
{
    SettingsWindow* window = Open();
    ASSERT_NE(ShowPage<DisplayPage>(window), nullptr);
    Confirm(window);
    EXPECT_EQ(g_refreshes, 0);
    EXPECT_EQ(QV_GetSettingLong("Display/CList/Size", -1), 1) << "the sizes are written all the same";
}

// Each box's label fits beside its box on both screens: the large screen's fonts round up a little
// more than its rows grow, so a label that only just fits the small screen is cut on it.
TEST_F(SettingsPagesTest, TheDisplayPagesLabelsAreWholeOnBothScreens)
{
    for (const ScreenSize& size : kScreenSizes) {
        SCOPED_TRACE(size.Name());
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
        FreshScreen screen(size);
        mainWindow = GetMainWindow();
        SettingsWindow* window = Open();
        auto* page = ShowPage<DisplayPage>(window);
        ASSERT_NE(page, nullptr);
        HDC dc = GetDC(page->Check(DisplayPage::TabPerGroup).hwnd());
        HGDIOBJ old = SelectObject(dc, GetNormalFont()->Handle());
        for (size_t box = 0; box < DisplayPage::BoxCount; ++box) {
            const SettingCheckBox& check = page->Check(static_cast<DisplayPage::Box>(box));
            RECT client {};
            GetClientRect(check.hwnd(), &client);
            // The label begins a third of the row's height past the box, which is as wide as the row is high.
            const int room = client.right - 4 * client.bottom / 3;
            SIZE text {};
            GetTextExtentPoint32W(dc, check.Label().c_str(), static_cast<int>(check.Label().size()), &text);
            EXPECT_LE(text.cx, room) << WideToUtf8(check.Label());
        }
        SelectObject(dc, old);
        ReleaseDC(page->Check(DisplayPage::TabPerGroup).hwnd(), dc);
        Close();
        DeleteComponent(Components().mainWindow);
        PlatformTest_RunUntilIdle();
    }
}

TEST_F(SettingsPagesTest, AFontSizeTakesEffectAtOnceAndStaysWhenCancelled)
{
    const int before = GetLineHeight();
    SettingsWindow* window = Open();
    auto* page = ShowPage<DisplayPage>(window);
    ASSERT_NE(page, nullptr);
    Tap(page->FontSize().buttons[2]->hwnd());
    EXPECT_EQ(QV_GetSettingLong("Core/Display/Font/Size", -1), 2);
    EXPECT_EQ(g_refreshes, 1);
    EXPECT_GT(GetLineHeight(), before) << "the fonts were made again at the new size";
    Picture("settings-display-large-font-240x320");
    ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 1));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Components().settingsWindow, nullptr);
    EXPECT_EQ(QV_GetSettingLong("Core/Display/Font/Size", -1), 2);
}

TEST_F(SettingsPagesTest, TheTrayIconSwitchRemovesAndBringsBackTheIcon)
{
    ASSERT_NE(GetTrayIcon(), nullptr);
    ASSERT_EQ(platform_test::NotifyIcons().size(), 1u);
    SettingsWindow* window = Open();
    auto* page = ShowPage<DisplayPage>(window);
    ASSERT_NE(page, nullptr);
    Tap(page->Check(DisplayPage::ShowTrayIcon).hwnd());
    Confirm(window);
    EXPECT_TRUE(platform_test::NotifyIcons().empty());
    EXPECT_EQ(QV_GetSettingLong("Core/TrayIcon/Show", -1), 0);

    window = Open();
    page = FindPage<DisplayPage>(window);
    EXPECT_FALSE(page->Check(DisplayPage::ShowTrayIcon).IsChecked());
    page->Check(DisplayPage::ShowTrayIcon).SetChecked(true);
    Confirm(window);
    EXPECT_EQ(platform_test::NotifyIcons().size(), 1u);
}

TEST_F(SettingsPagesTest, TheAlertChoicesShowAndStoreTheirModes)
{
    QV_SetSettingLong(kSettingGroupVoice, 1);
    QV_SetSettingLong(kSettingPrivateDefault, 0);
    SettingsWindow* window = Open();
    auto* page = ShowPage<AlertsPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Choice(AlertsPage::PrivateVoice).GetSelectedValue(), 4) << "voice clips are played by default";
    EXPECT_EQ(page->Choice(AlertsPage::PrivateOther).GetSelectedValue(), 0);
    EXPECT_EQ(page->Choice(AlertsPage::GroupVoice).GetSelectedValue(), 1);
    EXPECT_EQ(page->Choice(AlertsPage::GroupOther).GetSelectedValue(), 2);
    EXPECT_FALSE(page->Choice(AlertsPage::GroupOther).SelectValue(4)) << "only voice clips can be played";
    Picture("settings-alerts-modes-240x320");

    ASSERT_TRUE(page->Choice(AlertsPage::GroupOther).SelectValue(3));
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong(kSettingGroupDefault, -1), 3);
    EXPECT_EQ(QV_GetSettingLong(kSettingPrivateVoice, -1), 4);
}

TEST_F(SettingsPagesTest, TheVibrationLengthIsStoredAtOnceAndOnlyByItsButtons)
{
    QV_SetSettingLong(kSettingVibrationTime, 150);
    SettingsWindow* window = Open();
    auto* page = ShowPage<AlertsPage>(window);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Vibration(2).IsChecked()) << "a length of no button shows as short";
    Confirm(window);
    EXPECT_EQ(QV_GetSettingLong(kSettingVibrationTime, -1), 150);

    window = Open();
    page = ShowPage<AlertsPage>(window);
    Tap(page->Vibration(0).hwnd());
    EXPECT_EQ(QV_GetSettingLong(kSettingVibrationTime, -1), 400) << "stored before confirm";
    EXPECT_NE(Components().newMessageNotifier, nullptr) << "the notifier gave a test vibration";
}

struct SoundNameCase {
    const char* stored;
    const char16_t* shown;
};

class SoundFileNames : public SettingsPagesTest, public ::testing::WithParamInterface<SoundNameCase> {
};

TEST_P(SoundFileNames, TheFieldShowsTheNameAfterTheLastSeparator)
{
    QV_SetSettingString(kSettingSoundFile, GetParam().stored);
    SettingsWindow* window = Open();
    auto* page = FindPage<AlertsPage>(window);
    ASSERT_NE(page, nullptr);
    WCHAR text[MAX_PATH] {};
    GetWindowTextW(page->SoundFileField(), text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundFileNames,
                         ::testing::Values(SoundNameCase { "\\My Documents\\ring.wav", u"ring.wav" },
                                           SoundNameCase { "\\My Documents/tones\\bell.wav", u"bell.wav" },
                                           SoundNameCase { "\\My Documents\\tones/chime.wav", u"chime.wav" },
                                           SoundNameCase { "plain.wav", u"plain.wav" },
                                           SoundNameCase { "", u"" }));

TEST_F(SettingsPagesTest, PlayingASoundThatWentAwayForgetsItAndPlaysTheProgramsOwn)
{
    QV_SetSettingString(kSettingSoundFile, "\\My Documents\\gone.wav");
    SettingsWindow* window = Open();
    auto* page = ShowPage<AlertsPage>(window);
    ASSERT_NE(page, nullptr);
    Tap(page->PlayButton().hwnd());
    EXPECT_TRUE(page->SoundFile().empty());
    std::vector<std::string> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_NE(sounds.back().find("resource 105"), std::string::npos) << sounds.back();
    Confirm(window);
    char stored[MAX_PATH] {};
    QV_GetSettingString(kSettingSoundFile, "", stored, MAX_PATH);
    EXPECT_STREQ(stored, "") << "the forgotten path is removed on confirm";
}

// Picks a file by name in the open-file dialog once it is up, with a double tap as the user does.
struct FilePick {
    static inline std::u16string name;
    static void CALLBACK Step(HWND window, UINT, UINT_PTR id, DWORD)
    {
        HWND form = GetForegroundWindow();
        auto* dialog = form ? dynamic_cast<FileDialog*>(static_cast<Window*>(GetPropW(form, u"Yarvo"))) : nullptr;
        if (!dialog)
            return;
        auto& rows = dialog->Browser()->GetRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (static_cast<FileItem&>(*rows[i]).Name() != name)
                continue;
            KillTimer(window, id);
            RECT row = dialog->Browser()->GetItemRect(static_cast<int>(i));
            POINT centre { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
            ClientToScreen(dialog->Browser()->hwnd(), &centre);
            PlatformTest_AdvanceInputClock(1000);
            PlatformTest_Tap(centre.x, centre.y);
            PlatformTest_Tap(centre.x, centre.y);
            return;
        }
    }
};

TEST_F(SettingsPagesTest, LoadTakesAPlayableSoundAndRefusesAnyOtherFile)
{
    WriteSound(u"\\My Documents\\bell.wav", true);
    WriteSound(u"\\My Documents\\notes.wav", false);
    SettingsWindow* window = Open();
    auto* page = ShowPage<AlertsPage>(window);
    ASSERT_NE(page, nullptr);
    auto load = [&](const char16_t* name) {
        FilePick::name = name;
        SetTimer(mainWindow->hwnd(), 0xF11E, 1, &FilePick::Step);
        AnsweringBoxes(window->hwnd(), [&] { Tap(page->LoadButton().hwnd()); });
        KillTimer(mainWindow->hwnd(), 0xF11E);
    };

    load(u"bell.wav");
    EXPECT_EQ(page->SoundFile(), u"\\My Documents\\bell.wav");
    EXPECT_TRUE(boxes.empty());
    load(u"notes.wav");
    EXPECT_EQ(boxes, std::vector<std::u16string> { Phrase("unsupported file") });
    EXPECT_EQ(page->SoundFile(), u"\\My Documents\\bell.wav") << "the previous sound is kept";

    Confirm(window);
    char stored[MAX_PATH] {};
    QV_GetSettingString(kSettingSoundFile, "", stored, MAX_PATH);
    EXPECT_STREQ(stored, "\\My Documents\\bell.wav");
}

}
