// The about window from the main menu: its page of the product in the theme's colours, with
// every text but the version as character references, and the list of the program's files with
// the link time of each.
#include "ProgramOnDevice.h"
#include "SettingsWindowFixture.h"

#include "shell/AboutPage.h"
#include "shell/AboutWindow.h"
#include "shell/ModulesPage.h"

#include <toolkit/TextItem.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

class AboutWindowTest : public SettingsWindowTest {
protected:
    ~AboutWindowTest() override
    {
        if (AboutWindow* window = Components().aboutWindow)
            DestroyWindow(window->hwnd());
        PlatformTest_RunUntilIdle();
    }

    AboutWindow* OpenAbout()
    {
        SendMessageW(mainWindow->hwnd(), WM_COMMAND, MainWindow::kCommandAbout, 0);
        PlatformTest_RunUntilIdle();
        return Components().aboutWindow;
    }
    template <class Page>
    static Page* AboutPageOf(AboutWindow* window, int tab)
    {
        window->Strip().SelectTab(tab);
        PlatformTest_RunUntilIdle();
        return dynamic_cast<Page*>(window->Pages().at(static_cast<size_t>(tab)).Get());
    }
};

TEST_F(AboutWindowTest, TheHelpMenuOpensItAndOkClosesIt)
{
    AboutWindow* window = OpenAbout();
    ASSERT_NE(window, nullptr);
    WCHAR title[64] {};
    GetWindowTextW(window->hwnd(), title, 64);
    EXPECT_EQ(std::u16string(title), Phrase("about"));
    EXPECT_EQ(platform_test::SoftKeyText(window->hwnd(), 0), Phrase("ok"));
    EXPECT_EQ(window->Heading(), Phrase("application overview"));
    EXPECT_EQ(OpenAbout(), window);
    auto* about = dynamic_cast<AboutPage*>(window->Pages().at(0).Get());
    ASSERT_NE(about, nullptr);
    EXPECT_NE(about->Html().find(AboutPage::EscapeText(QV_GetPhrase("version")) + " 1.0.31<br>"), std::string::npos)
        << "the program's own version";
    Picture("about-240x320");

    auto* modules = AboutPageOf<ModulesPage>(window, 1);
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(window->Heading(), Phrase("plugins and versions"));
    Picture("about-modules-240x320");

    ASSERT_TRUE(platform_test::PressSoftKey(window->hwnd(), 0));
    PlatformTest_RunUntilIdle();
    EXPECT_EQ(Components().aboutWindow, nullptr);
    EXPECT_NE(OpenAbout(), nullptr) << "the next command builds a new one";
}

TEST(AboutPageHtml, TextsAreCharacterReferencesAndTheColoursTheThemes)
{
    EXPECT_EQ(AboutPage::EscapeText("Yv"), "&#89;&#118;");
    EXPECT_EQ(AboutPage::EscapeText("\xD0\xB2"), "&#1074;");
    EXPECT_EQ(AboutPage::EscapeText("\xF0\x9F\x98\x80"), "&#128512;") << "a character beyond 16 bits is one reference";

    std::string page = AboutPage::BuildHtml(RGB(0x12, 0x34, 0x56), RGB(0xAB, 0xCD, 0xEF), "1.2.3");
    EXPECT_EQ(page.rfind("<html><body style=\"background-color:#ABCDEF\">", 0), 0u) << page;
    EXPECT_NE(page.find("color:#123456;background-color:#ABCDEF;margin-top:0.5em"), std::string::npos);
    EXPECT_NE(page.find(">&#89;&#97;&#114;&#118;&#111;</p>"), std::string::npos) << "the product's name";
    EXPECT_NE(page.find(" 1.2.3<br>"), std::string::npos) << "the version as it is";
    EXPECT_NE(page.find("target=\"_blank\""), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 14), "</body></html>");
    std::string unversioned = AboutPage::BuildHtml(0, 0, nullptr);
    EXPECT_EQ(unversioned.find(AboutPage::EscapeText(QV_GetPhrase("version"))), std::string::npos);
}

// An executable image's first bytes: "MZ", the new header's offset at 60, then at that offset
// the signature and the file header whose second field is the link time.
std::string ImageHeader(uint32_t stamp)
{
    std::string bytes(0x80 + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    uint32_t offset = 0x80;
    std::memcpy(&bytes[60], &offset, 4);
    std::memcpy(&bytes[0x80], "PE\0\0", 4);
    std::memcpy(&bytes[0x80 + 4 + 4], &stamp, 4);
    return bytes;
}

TEST_F(AboutWindowTest, EachFileShowsItsLinkTimeOrUnknown)
{
    struct Case {
        const char16_t* name;
        std::string bytes;
        std::u16string shown;
    };
    const Case cases[] = {
        { u"stamped.dll", ImageHeader(1700000000), u"2023-11-14 22:13:20" },
        { u"unstamped.dll", ImageHeader(0), Phrase("unknown") },
        { u"elf.dll", std::string("\x7F" "ELF", 4) + std::string(60, '\1'), Phrase("unknown") },
        { u"short.dll", "MZ", Phrase("unknown") },
    };
    for (const Case& c : cases) {
        std::u16string path = std::u16string(u"\\") + c.name;
        ASSERT_TRUE(testdevice::WriteDeviceFile(path.c_str(), c.bytes));
        EXPECT_EQ(ModulesPage::StampText(ModulesPage::LinkTimeStamp(path)), c.shown);
    }
    EXPECT_EQ(ModulesPage::StampText(ModulesPage::LinkTimeStamp(u"\\missing.dll")), Phrase("unknown"));

    AboutWindow* window = OpenAbout();
    ASSERT_NE(window, nullptr);
    auto* modules = dynamic_cast<ModulesPage*>(window->Pages().at(1).Get());
    ASSERT_NE(modules, nullptr);
    auto& rows = modules->List().GetRows();
    ASSERT_FALSE(rows.empty());
    WCHAR own[MAX_PATH] {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::u16string program = own;
    program = program.substr(program.rfind(u'\\') + 1);
    EXPECT_EQ(static_cast<TextItem&>(*rows.front()).FirstLine(), program) << "the program itself comes first";
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::u16string& name = static_cast<TextItem&>(*rows[i]).FirstLine();
        EXPECT_EQ(name.substr(name.size() - 4), u".dll");
    }
}

// The program and the modules the build made carry the time each was linked: not "unknown", and
// no later than the file the link wrote.
TEST_F(AboutWindowTest, TheBuildStampsTheProgramAndEachModuleWithItsLinkTime)
{
    programtest::LayProgramFolder(root, { "api.dll", "connection.dll" });
    for (const char* name : { "Yarvo.exe", "api.dll", "connection.dll" }) {
        SCOPED_TRACE(name);
        const std::u16string path = u"\\Program Files\\Yarvo\\" + Utf8ToWide(name);
        const uint32_t stamp = ModulesPage::LinkTimeStamp(path);
        EXPECT_NE(ModulesPage::StampText(stamp), Phrase("unknown"));
        const auto written = std::filesystem::last_write_time(std::filesystem::path(YARVO_PROGRAM_DIR) / name);
        const auto writtenSeconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(written).time_since_epoch()).count();
        EXPECT_LE(static_cast<long long>(stamp), writtenSeconds + 1);
    }
}

}

