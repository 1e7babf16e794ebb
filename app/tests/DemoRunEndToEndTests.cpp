// `make run` as its user meets it: scripts/run-demo started on a build (the build's program folder
// and devicectl linked into the test's folder, where the script finds them as it finds build/run's),
// headless, and the running program driven through device control. The demo's phone knows where
// it is and the local server offers a newer build: the home page shows both, the map of the user's
// contacts shows the two who are near, and the update downloads and installs, its change log shown
// at the next start.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

std::vector<std::u16string> Lines(const std::string& text)
{
    std::vector<std::u16string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(Utf8ToWide(line.c_str()));
    return lines;
}

// The location row's menu in the GPS mode that the demo's phone starts in.
std::vector<std::u16string> GpsLocationMenu()
{
    return { Phrase("gps location"), Phrase("location no gps"), Phrase("manual location"), Phrase("location disabled") };
}

class DemoRun : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        LayBuild();
        // This process looks at the demo's device: its processes and its registry. The demo
        // account is stored as a finished sign-up leaves it, so no wizard comes up.
        QV_API_Cleanup();
        PlatformTest_SetDeviceRoot(DemoDevice().c_str());
        StoreDemoAccount();
    }

    void TearDown() override
    {
        ScreenshotOnFailure();
        StopProgram();
        EndDemo();
        if (HasFailure()) {
            std::ifstream log(DemoLog());
            std::cerr << "run-demo's output:\n" << log.rdbuf();
        }
    }

    std::string DemoBuild() const { return root + "/build"; }
    std::string DemoDevice() const { return DemoBuild() + "/device"; }
    std::string DemoLog() const { return root + "/run-demo.log"; }
    fs::path DemoProgramFolder() const { return fs::path(DemoDevice()) / "Program Files" / "Yarvo"; }

    // A build as the script finds one: the program folder under device/ (the program hard-linked,
    // as its own path must lie in the device root; the rest linked), devicectl under tools/.
    void LayBuild()
    {
        fs::create_directories(DemoProgramFolder());
        for (const fs::directory_entry& entry : fs::directory_iterator(YARVO_PROGRAM_DIR)) {
            const fs::path target = DemoProgramFolder() / entry.path().filename();
            std::error_code linked;
            if (entry.path().filename() == "Yarvo.exe")
                fs::create_hard_link(entry.path(), target, linked);
            if (linked)
                fs::copy_file(entry.path(), target);
            else if (entry.path().filename() != "Yarvo.exe")
                fs::create_symlink(entry.path(), target);
        }
        fs::create_directories(DemoBuild() + "/tools");
        fs::create_symlink(YARVO_DEVICECTL, DemoBuild() + "/tools/devicectl");
    }

    // Starts scripts/run-demo on the build, on the test's screen and without a display (a guard
    // ends it should the test not), and connects to the program it started.
    void StartDemo()
    {
        m_demo = programtest::Spawn(std::string(YARVO_SOURCE_DIR) + "/scripts/run-demo", { "--timeout", "600", DemoBuild() },
                                    ScreenEnvironment(), { "DEVICE_", "DISPLAY=", "WAYLAND_DISPLAY=", "TEST_" }, DemoLog());
        ASSERT_GT(m_demo, 0);
        int pid = 0;
        ASSERT_TRUE(WaitFor([&] {
            pid = ProgramPid();
            return pid > 0 || !DemoRunning();
        }));
        ASSERT_GT(pid, 0) << "the demo ended before its program started";
        Attach(pid);
        ASSERT_TRUE(WaitFor([&] { return Find(u"", u"Yarvo").has_value(); }));
    }

    bool DemoRunning()
    {
        if (m_demo > 0 && waitpid(m_demo, nullptr, WNOHANG) != 0)
            m_demo = 0;
        return m_demo > 0;
    }

    // Ends the demo (on SIGTERM, as on Ctrl-C, the script ends the program and the server) and
    // waits for it.
    void EndDemo()
    {
        if (!DemoRunning())
            return;
        kill(m_demo, SIGTERM);
        waitpid(m_demo, nullptr, 0);
        m_demo = 0;
    }

    // The program running on the demo's device, or 0.
    static int ProgramPid()
    {
        for (const platform::control::Process& process : platform::control::Processes())
            if (process.program == "Yarvo.exe")
                return process.pid;
        return 0;
    }

    // The focus on the main window's page, from the tabs above it or the status bar below it.
    bool FocusPage()
    {
        for (int i = 0; i < 3; ++i) {
            std::optional<WindowInfo> page = ContactListWindow();
            if (!page)
                return false;
            if (page->focus)
                return true;
            bool above = false;
            for (const WindowInfo& window : Windows())
                if (window.depth == 1 && window.visible && window.focus)
                    above = window.rect.top < page->rect.top;
            Device().Key(above ? VK_DOWN : VK_UP);
            Device().WaitIdle();
        }
        return ContactListWindow() && ContactListWindow()->focus;
    }

    // Opens the menu of a home page row as a keypad user does: the row `down` rows below the top
    // (Home, then Down), or the last row (End) when `down` is negative. Its items, or none when it
    // opened no menu; the menu stays open. The top row is a section's heading, whose menu key
    // folds it: `down` is above 0.
    std::vector<std::u16string> OpenRowMenu(int down)
    {
        if (!FocusPage())
            return {};
        Device().Key(down < 0 ? VK_END : VK_HOME);
        for (int i = 0; i < down; ++i)
            Device().Key(VK_DOWN);
        Device().Key(VK_APPS);
        Device().WaitIdle();
        return OpenMenuItems();
    }
    std::vector<std::u16string> RowMenu(int down)
    {
        std::vector<std::u16string> items = OpenRowMenu(down);
        if (!items.empty())
            DismissMenu();
        return items;
    }

    // The items of the innermost open menu; none when no menu is open.
    std::vector<std::u16string> OpenMenuItems()
    {
        if (Device().Call("menu").text == "0")
            return {};
        return Lines(Device().Call("menu-items").text);
    }
    bool ChooseMenuItem(const std::u16string& text)
    {
        const std::vector<std::u16string> items = OpenMenuItems();
        const auto at = std::find(items.begin(), items.end(), text);
        return at != items.end() && Device().Call("menu-choose " + std::to_string(at - items.begin())).ok
            && Device().WaitIdle();
    }
    void DismissMenu()
    {
        Device().Call("menu-dismiss");
        Device().WaitIdle();
    }

    // Five minutes of the phone's time, in steps that the program answers as they come (the
    // connection's keep-alive among them): the update plug-in's first check is due.
    void LetFiveMinutesPass()
    {
        for (int step = 0; step < 31; ++step) {
            Device().Call("clock-advance 10000");
            Device().WaitIdle();
        }
    }

    // Signed in, the phone's GPS is read for a position (the plug-in has started in GPS mode) and
    // the home page ends with the location row.
    void WaitForThePosition()
    {
        ASSERT_TRUE(WaitFor([&] {
            for (const std::string& record : Device().Records("gps"))
                if (record.starts_with("position ") && !record.ends_with("valid 0x0"))
                    return true;
            return false;
        }));
        EXPECT_EQ(RowMenu(-1), GpsLocationMenu());
    }

    // Five minutes later the update row is at the top of the home page.
    void WaitForTheUpdateOnOffer()
    {
        WaitForThePosition();
        LetFiveMinutesPass();
        ASSERT_TRUE(WaitFor([&] { return RowMenu(1) == std::vector<std::u16string> { Phrase("download") }; }));
    }

    // "Menu", "Contacts", "Properties": the user's own contacts, and on their "location" tab the
    // map, which starts on the user. The names of the markers where the user is, as the map's
    // menu names each; the dialog is closed again.
    std::set<std::u16string> MarkersWhereTheUserIs()
    {
        std::set<std::u16string> there;
        const std::u16string contacts = Phrase("contacts"); // the root group's name
        if (!SoftKey(1) || !ChooseMenuItem(Phrase("contacts (menu)")) || !ChooseMenuItem(Phrase("properties"))
            || !WaitFor([&] { return LargestChild(contacts).has_value(); }))
            return there;
        // The tabs have the focus, and Down hands it on to the page.
        Device().Key(VK_RIGHT);
        Device().Key(VK_DOWN);
        Device().WaitIdle();
        std::optional<WindowInfo> map = LargestChild(contacts);
        if (map && map->focus) {
            // The keypad's cursor, at the middle, opens the map's menu there: "reset view" puts
            // the user right in the middle. Then a tap there selects the next marker under it,
            // and the menu names it.
            auto menuAtCursor = [&] { return Device().Key(VK_RETURN) && Device().WaitIdle() && !OpenMenuItems().empty(); };
            Device().Key(VK_RETURN);
            if (menuAtCursor() && ChooseMenuItem(Phrase("reset view"))) {
                for (int i = 0; i < 4 && menuAtCursor(); ++i) {
                    there.insert(OpenMenuItems().front());
                    DismissMenu();
                    Device().Call("clock-advance 1000"); // taps apart, not a double tap
                    Device().Tap((map->rect.left + map->rect.right) / 2, (map->rect.top + map->rect.bottom) / 2);
                    Device().WaitIdle();
                }
            }
        }
        SoftKey(0); // "ok", the dialog's only soft key
        WaitFor([&] { return !LargestChild(contacts); });
        return there;
    }

    pid_t m_demo { 0 };
};

class DemoRunOnScreen : public DemoRun, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override
    {
        UseScreen(GetParam());
        DemoRun::SetUp();
    }
};

TEST_P(DemoRunOnScreen, TheHomePageOffersTheUpdateAndSaysWhereThePhoneIsWithTheContactsNearby)
{
    StartDemo();
    WaitForTheUpdateOnOffer();
    ASSERT_TRUE(FocusPage());
    Device().Key(VK_HOME);
    Device().WaitIdle();
    Screenshot("end-to-end-home-update-" + ScreenName() + ".png");
    Device().Key(VK_END);
    Device().WaitIdle();
    Screenshot("end-to-end-home-location-" + ScreenName() + ".png");

    // The contacts tab's first section holds the contacts near the user (online and within ten
    // miles), then come the others online: read down to the first of those.
    const std::vector<std::u16string> rows { u"|", u"Alice", u"Echo Bot", u"|", u"Dave" };
    EXPECT_EQ(ReadContactList(u"Dave"), rows);
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoRunOnScreen, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

TEST_F(DemoRun, TheMapOfTheContactsShowsTheTwoNearTheUser)
{
    StartDemo();
    WaitForThePosition();
    // Until the server has the user's position the map starts elsewhere: it is opened again until then.
    std::set<std::u16string> there;
    EXPECT_TRUE(WaitFor([&] {
        there = MarkersWhereTheUserIs();
        return there == std::set<std::u16string> { u"Demo User", u"Alice", u"Echo Bot" };
    })) << WideToUtf8(Join({ there.begin(), there.end() }));
}

TEST_F(DemoRun, TheUpdateDownloadsAndInstallsAndItsChangeLogShowsAtTheNextStart)
{
    StartDemo();
    WaitForTheUpdateOnOffer();
    ASSERT_EQ(OpenRowMenu(1), std::vector<std::u16string> { Phrase("download") });
    ASSERT_TRUE(ChooseMenuItem(Phrase("download")));
    ASSERT_TRUE(WaitFor([&] { return RowMenu(1) == std::vector<std::u16string> { Phrase("install") }; }));

    // The installer waits for the program, which ends; so does the demo, and the change log of
    // the update is in the program folder.
    ASSERT_EQ(OpenRowMenu(1), std::vector<std::u16string> { Phrase("install") });
    Device().Call("menu-choose 0");
    StopProgram();
    ASSERT_TRUE(WaitFor([&] { return !DemoRunning(); }));
    ASSERT_TRUE(WaitFor([&] {
        return fs::exists(DemoProgramFolder() / "changelog.txt") && !fs::exists(DemoProgramFolder() / "update.cab");
    }));

    StartDemo();
    ASSERT_TRUE(WaitFor([&] { return LargestChild(Phrase("new updates installed")).has_value(); }));
    EXPECT_NE(WideToUtf8(LargestChild(Phrase("new updates installed"))->text).find("a newer build for the demo"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(DemoProgramFolder() / "changelog.txt")) << "shown once";
}

}
