// updates.dll loaded as the program loads its plug-ins: what a start cleans up and offers, when
// the periodic check asks the service, and the whole road of an update from the development
// server's update service: found, downloaded, broken off, resumed, checked, unpacked, installed.
#include "UpdateFixture.h"

#include <PluginLoading.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <platform_shell_test.h>
#include <platform_test.h>

namespace {

using updatetest::Md5Text;
using updatetest::NoiseBytes;

class UpdatePluginTest : public updatetest::UpdateTest {
protected:
    void TearDown() override
    {
        pluginloading::StopAndUnload(m_module);
        platform_test::ClearShellExecutions();
        UpdateTest::TearDown();
    }

    HMODULE Module()
    {
        if (!m_module) {
            const std::string folder = root + "/Program Files/Yarvo";
            std::filesystem::copy_file(std::string(YARVO_PROGRAM_DIR) + "/updates.dll", folder + "/updates.dll.new",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(folder + "/updates.dll.new", folder + "/updates.dll");
            m_module = LoadLibraryW(u"\\Program Files\\Yarvo\\updates.dll");
            EXPECT_NE(m_module, nullptr);
        }
        return m_module;
    }

    // Loads the plug-in and starts it, as the program does.
    Plugin* LoadAndStart() { return pluginloading::LoadAndStart(Module()); }

    // Lets five minutes of device time pass, so the periodic check runs once.
    void NextTick()
    {
        platform::simulator::AdvanceClock(300000);
        pump::For(std::chrono::milliseconds(20));
    }

    std::vector<std::string> ShellRecords()
    {
        std::vector<std::string> lines;
        for (const auto& call : platform_test::ShellExecutions())
            lines.push_back(WideToUtf8(call.verb) + " " + WideToUtf8(call.file));
        return lines;
    }

    std::string Row() const
    {
        for (const auto& section : home->sections)
            for (const auto& row : section.rows)
                return row.title + " / " + row.subtitle;
        return "";
    }

private:
    HMODULE m_module { nullptr };
};

TEST_F(UpdatePluginTest, LoadsOnlyForItsInterfaceVersion)
{
    pluginloading::ExpectLoadsOnlyForItsInterfaceVersion(Module());
}

TEST_F(UpdatePluginTest, StartDeletesWhatAnInstallationLeftBehind)
{
    WriteProgramFile("Yarvo.exe.old", "old");
    WriteProgramFile("connection.dll.new", "new");
    WriteProgramFile("update.cab", "cabinet");
    WriteProgramFile("notes.txt", "kept");
    LoadAndStart();
    EXPECT_FALSE(ProgramFileExists("Yarvo.exe.old"));
    EXPECT_FALSE(ProgramFileExists("connection.dll.new"));
    EXPECT_FALSE(ProgramFileExists("update.cab")) << "no installation pending";
    EXPECT_EQ(ProgramFile("notes.txt"), "kept");
    EXPECT_EQ(QV_GetSettingLong("updates.versionid", 0), 31);
}

TEST_F(UpdatePluginTest, ANewBuildsChangeLogShowsOnceAndGoes)
{
    WriteProgramFile("changelog.txt", "Version 32\r\n\xE2\x80\xA2 Schnellere Anmeldung f\xC3\xBCr alle\r\n\xE2\x80\xA2 Fewer crashes");
    LoadAndStart();
    HWND dialog = FindWindowW(nullptr, u"new updates installed");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    HWND edit = nullptr;
    for (HWND child = GetWindow(dialog, GW_CHILD); child && !edit; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[16] {};
        GetClassNameW(child, name, 16);
        if (std::u16string(name) == u"EDIT")
            edit = child;
    }
    ASSERT_NE(edit, nullptr);
    WCHAR text[200] {};
    GetWindowTextW(edit, text, 200);
    EXPECT_EQ(std::u16string(text), u"Version 32\r\n\u2022 Schnellere Anmeldung f\u00FCr alle\r\n\u2022 Fewer crashes");
    EXPECT_FALSE(ProgramFileExists("changelog.txt"));
    EXPECT_EQ(platform_test::SoftKeyText(dialog, 0), u"ok");
    EXPECT_EQ(platform_test::SoftKeyText(dialog, 1), u"");
    EXPECT_EQ(platform_test::MenuBarButtons(dialog),
              (std::vector<platform_test::MenuBarButton> { { 1, false }, { 1, true } }))
        << "a second \"ok\", hidden";
    pump::For(std::chrono::milliseconds(50));
    const std::filesystem::path gallery = YARVO_GALLERY_DIR;
    std::filesystem::create_directories(gallery);
    EXPECT_TRUE(PlatformTest_SaveScreenshot((gallery / "update-changelog-240x320.png").c_str()));

    // The text is only read: it starts clear of the field's edge, and no caret blinks in it.
    EXPECT_EQ(GetFocus(), edit);
    RECT format {};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_GE(format.left, 3) << "a left margin";
    const int length = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, length, length);
    const LRESULT end = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(length), 0);
    ASSERT_NE(end, -1);
    POINT caret { static_cast<short>(LOWORD(end)), static_cast<short>(HIWORD(end)) };
    ClientToScreen(edit, &caret);
    UpdateWindow(edit);
    const COLORREF background = PlatformTest_ScreenPixel(caret.x + 4, caret.y + 2);
    int marked = 0;
    for (int y = caret.y + 1; y < caret.y + 8; ++y)
        marked += PlatformTest_ScreenPixel(caret.x, y) != background;
    EXPECT_EQ(marked, 0) << "no caret after the last word";

    // "ok" closes it; the next start has nothing to show.
    EXPECT_TRUE(platform_test::PressSoftKey(dialog, 0));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
    QV_PluginStopAll();
    QV_PluginStartAll();
    EXPECT_EQ(FindWindowW(nullptr, u"new updates installed"), nullptr);
}

TEST_F(UpdatePluginTest, AnEmptyChangeLogIsDeletedUnseen)
{
    WriteProgramFile("changelog.txt", "");
    LoadAndStart();
    EXPECT_EQ(FindWindowW(nullptr, u"new updates installed"), nullptr);
    EXPECT_FALSE(ProgramFileExists("changelog.txt"));
}

TEST_F(UpdatePluginTest, ADifferentBuildsPendingInstallationIsDropped)
{
    QV_SetSettingLong("updates.versionid", 30);
    QV_SetSettingLong("Updates/PendingInstallFlag", 1);
    WriteProgramFile("update.cab", "cabinet");
    LoadAndStart();
    EXPECT_EQ(QV_GetSettingLong("Updates/PendingInstallFlag", -1), 0);
    EXPECT_FALSE(ProgramFileExists("update.cab"));
    EXPECT_EQ(QV_GetSettingLong("updates.versionid", 0), 31);
    EXPECT_EQ(home->RowCount(), 0u);
}

struct PendingCase {
    const char* name;
    int answer;
    std::vector<std::string> shell;
    bool closeRequested;
};

class PendingInstallations : public UpdatePluginTest, public ::testing::WithParamInterface<PendingCase> { };

TEST_P(PendingInstallations, AreOfferedAtStart)
{
    const PendingCase& c = GetParam();
    QV_SetSettingLong("Updates/PendingInstallFlag", 1);
    WriteProgramFile("update.cab", "cabinet");
    std::u16string caption, text;
    ModalScript script;
    script.Then([&] {
        if (!platform_test::MessageBoxWindow())
            return false;
        caption = platform_test::MessageBoxCaption();
        text = platform_test::MessageBoxText();
        return platform_test::AnswerMessageBox(c.answer);
    });
    LoadAndStart();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, u"application name");
    EXPECT_EQ(text, u"install latest update?");
    EXPECT_EQ(Row(), "update downloaded / restart prompt");
    EXPECT_EQ(ShellRecords(), c.shell);
    MSG close {};
    EXPECT_EQ(PeekMessageW(&close, home->mainWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0, c.closeRequested);
    EXPECT_TRUE(ProgramFileExists("update.cab"));
    EXPECT_EQ(QV_GetSettingLong("Updates/PendingInstallFlag", -1), 1);
}

INSTANTIATE_TEST_SUITE_P(UpdatePlugin, PendingInstallations, ::testing::Values(
    PendingCase { "Declined", IDNO, {}, false },
    PendingCase { "Accepted", IDYES, { "open \\Program Files\\Yarvo\\update.cab" }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdatePluginTest, ChecksOnlyOnlineAndAtMostEveryTwoHours)
{
    const int port = StartUpdateService(NoiseBytes(5000, 1));
    QV_SetSettingLong("Updates/ServerPort", port);
    HoldClock();
    TimeOfDay now;
    CurrentTime(now);
    // The clock was set back: the last check lies in the future.
    QV_SetSettingLong("Updates/LastCheck", now.seconds + 100);
    LoadAndStart();

    QV_SetVariantLong(kVariantConnectionState, 40);
    NextTick();
    EXPECT_EQ(home->RowCount(), 0u) << "not signed in";
    QV_SetVariantLong(kVariantConnectionState, 100);
    NextTick();
    EXPECT_EQ(home->RowCount(), 0u) << "checked 100 s from now";
    for (int tick = 0; tick < 24 && home->RowCount() == 0; ++tick)
        NextTick();
    ASSERT_TRUE(PumpUntil([&] { return Row().rfind("update available", 0) == 0; })) << Row();
    TimeOfDay later;
    CurrentTime(later);
    EXPECT_GT(later.seconds - now.seconds, 100 + 7200);
    EXPECT_EQ(Row(), "update available / (4 kB)");
    EXPECT_EQ(QV_GetSettingLong("Updates/LastCheck", -1), 0) << "found, not downloaded: look again soon";

    // The row's menu offers the download.
    RunClock();
    std::vector<std::u16string> items;
    ModalScript script;
    script.Then([&] {
        if (platform_test::PopupMenuLevels() == 0)
            return false;
        items = platform_test::PopupMenuItems();
        return platform_test::ChoosePopupMenuItem(0);
    });
    StandInHome::OpenMenu(&home->sections.front().rows.front());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(items, std::vector<std::u16string> { u"download" });
    ASSERT_TRUE(PumpUntil([&] { return Row() == "update downloaded / restart prompt"; })) << Row();
    EXPECT_EQ(ProgramFile("update.cab"), NoiseBytes(5000, 1));
}

// The cabinet the service offers: noise that no compression shortens, so that half the package is
// more than a broken-off download must hold to be kept.
const std::string kCabinet = NoiseBytes(24000, 42);

TEST_F(UpdatePluginTest, AnUpdateIsFoundDownloadedResumedCheckedUnpackedAndInstalled)
{
    const int cutting = StartUpdateService(kCabinet, { "--update-fault", "cut" });
    const int whole = StartUpdateService(kCabinet);
    QV_SetSettingLong("Connection/AutoDownloadUpdates", 1);
    QV_SetSettingLong("Updates/ServerPort", cutting);
    QV_SetVariantLong(kVariantConnectionState, 100);
    HoldClock();
    LoadAndStart();

    // The first check downloads at once, and the service breaks off halfway.
    NextTick();
    ASSERT_TRUE(PumpUntil([&] { return ProgramFileExists("update.part"); }));
    const std::string part = ProgramFile("update.part");
    EXPECT_GT(part.size(), 8192u);
    EXPECT_LT(part.size(), kCabinet.size());
    EXPECT_FALSE(ProgramFileExists("update.cab"));

    // The next run of the plug-in, two hours on, asks again (without the package) and shows what is on offer.
    QV_PluginStopAll();
    home.reset();
    home = std::make_unique<StandInHome>();
    QV_SetSettingLong("Connection/AutoDownloadUpdates", 0);
    QV_SetSettingLong("Updates/ServerPort", whole);
    QV_PluginStartAll();
    platform::simulator::AdvanceClock(7200 * 1000);
    NextTick();
    ASSERT_TRUE(PumpUntil([&] { return Row().rfind("update available", 0) == 0; })) << Row();
    EXPECT_EQ(Row(), "update available / (23 kB)") << "the noise deflates to a few bytes more than its 24,000";

    // The row's icon is the plug-in's own.
    StandInHome::Row* row = &home->sections.front().rows.front();
    EXPECT_EQ(row->iconModule, Module());
    HICON icon = static_cast<HICON>(LoadImageW(row->iconModule, row->iconResource, IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);

    // A single tap does nothing; a double tap downloads the rest.
    StandInHome::Tap(row, false);
    pump::For(std::chrono::milliseconds(50));
    EXPECT_EQ(Row().rfind("update available", 0), 0u);
    StandInHome::Tap(row, true);
    ASSERT_TRUE(PumpUntil([&] { return Row() == "update downloaded / restart prompt"; })) << Row();
    EXPECT_EQ(ProgramFile("update.cab"), kCabinet);
    EXPECT_FALSE(ProgramFileExists("update.part")) << "the service went on from the part kept";
    EXPECT_EQ(QV_GetSettingLong("Updates/PendingInstallFlag", 0), 1);

    // Enter on the row installs: the installer opens the cabinet and the program is asked to close.
    void* item = &home->sections.front().rows.front();
    QV_EventRaise(kEventOverviewItemEnterKey, &item);
    EXPECT_EQ(ShellRecords(), std::vector<std::string> { "open \\Program Files\\Yarvo\\update.cab" });
    MSG close {};
    EXPECT_TRUE(PeekMessageW(&close, home->mainWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

// Stopping the plug-in in the middle of its work builds, shows and calls nothing afterwards: no
// row is made or changed, the change log waiting for the next start stays unread, no window of the
// plug-in is left, and neither the timer, the service nor the row's events reach it any more.
TEST_F(UpdatePluginTest, StoppingInTheMiddleOfItsWorkLeavesNothingRunning)
{
    const std::string package = updatetest::Package(kCabinet, kCabinet, Md5Text(kCabinet));
    struct Case {
        const char* name;
        bool changelogOpen; // the change log of a new build is still on the screen
        bool service;       // a check is out, answered with `start`
        std::string start;
        bool partKept;
    };
    const Case cases[] = {
        { "the change log is open", true, false, "", false },
        { "a check waits for its answer", false, true, "", false },
        { "a download is half done", false, true,
          "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(package.size()) + "\r\nUpdate-Script-Success: 1\r\n\r\n"
              + package.substr(0, package.size() / 2),
          true },
    };
    HoldClock();
    bool loaded = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a run of its own, on a home window of its own: a stopped run's row stays.
        home.reset();
        home = std::make_unique<StandInHome>();
        if (c.changelogOpen)
            WriteProgramFile("changelog.txt", "Version 32");
        std::unique_ptr<updatetest::StalledService> service;
        if (c.service) {
            service = std::make_unique<updatetest::StalledService>(c.start);
            QV_SetSettingLong("Updates/ServerPort", service->Port());
            QV_SetSettingLong("Updates/LastCheck", 0);
            QV_SetSettingLong("Connection/AutoDownloadUpdates", c.partKept ? 1 : 0);
            QV_SetVariantLong(kVariantConnectionState, 100);
        }
        if (!loaded)
            loaded = LoadAndStart() != nullptr;
        else
            QV_PluginStartAll();
        HWND changelog = FindWindowW(nullptr, u"new updates installed");
        EXPECT_EQ(changelog != nullptr, c.changelogOpen);
        if (service) {
            NextTick();
            ASSERT_TRUE(PumpUntil([&] { return service->Answered(); }));
            const char* step = c.partKept ? "downloading updates" : "automatic updates";
            ASSERT_TRUE(PumpUntil([&] { return Row().rfind(step, 0) == 0; })) << Row();
        }
        // A build installed meanwhile left its change log for the next start.
        WriteProgramFile("changelog.txt", "Version 33");
        const std::string row = Row();
        const size_t rows = home->RowCount();
        const int sections = home->createSectionCalls, updates = home->updates;

        QV_PluginStopAll();
        EXPECT_FALSE(changelog && IsWindow(changelog)) << "the dialog went with the plug-in";
        if (service)
            service->LetGo();
        for (int tick = 0; tick < 3; ++tick)
            NextTick();
        if (home->RowCount() > 0) {
            StandInHome::Row* last = &home->sections.front().rows.front();
            StandInHome::PressEnter(last);
            StandInHome::Tap(last, true);
            StandInHome::OpenMenu(last);
        }
        pump::For(std::chrono::milliseconds(50));

        EXPECT_EQ(FindWindowW(nullptr, u"new updates installed"), nullptr) << "nothing shown";
        EXPECT_EQ(ProgramFile("changelog.txt"), "Version 33") << "left for the next start";
        EXPECT_EQ(Row(), row) << "the row stays as it was, without handlers";
        EXPECT_EQ(home->RowCount(), rows);
        EXPECT_EQ(home->createSectionCalls, sections);
        EXPECT_EQ(home->updates, updates);
        EXPECT_TRUE(ShellRecords().empty());
        EXPECT_EQ(platform_test::PopupMenuLevels(), 0);
        EXPECT_EQ(ProgramFileExists("update.part"), c.partKept) << "a download broken off is kept";
        DeleteFileW(u"\\Program Files\\Yarvo\\update.part");
        DeleteFileW(u"\\Program Files\\Yarvo\\changelog.txt");
    }
}

}
