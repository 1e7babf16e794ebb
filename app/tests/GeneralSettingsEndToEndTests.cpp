// The settings' general tab in the running program: "start with the phone" on a phone as it comes
// writes the shortcut in the phone's Startup folder; where it cannot be written the user is told,
// and the option is not shown as on.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

#include <fstream>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

class GeneralSettingsProgram : public SignedInProgram {
protected:
    std::optional<WindowInfo> PageControl(const std::u16string& text)
    {
        for (const WindowInfo& control : ChildrenOf(Phrase("settings"), 2))
            if (control.text == text)
                return control;
        return std::nullopt;
    }

    // "menu", "settings" (two above the last, "exit"): the general tab comes first.
    void OpenSettings()
    {
        ASSERT_TRUE(SoftKey(1));
        ASSERT_EQ(Device().Call("menu").text, "1");
        ASSERT_TRUE(Device().Key(VK_UP) && Device().Key(VK_UP) && Device().Key(VK_UP) && Device().Key(VK_RETURN)
                    && Device().WaitIdle());
        ASSERT_TRUE(WaitFor([&] { return PageControl(Phrase("run at startup")).has_value(); }));
    }

    // Ticks or clears "start with the phone" and confirms; the message box that brings up, if
    // any ("caption\ntext"), answered.
    std::string ToggleRunAtStartup()
    {
        OpenSettings();
        std::optional<WindowInfo> box = PageControl(Phrase("run at startup"));
        if (!box || !Tap(*box) || !SoftKey(0))
            return "<not toggled>";
        std::string told;
        WaitFor([&] { return !(told = Box()).empty() || !TopLevel(Phrase("settings")); });
        // A box is answered by its own soft key, as the user sees it under the box.
        if (!told.empty()) {
            boxSoftKeys = Device().Call("softkeys").text;
            SoftKey(0);
            WaitFor([&] { return Box().empty(); });
        }
        WaitFor([&] { return !TopLevel(Phrase("settings")); });
        return told;
    }

    std::string boxSoftKeys; // of the last box, "left\nright"

    std::filesystem::path StartUp() const { return std::filesystem::path(root) / "Windows" / "StartUp"; }
};

TEST_P(GeneralSettingsProgram, StartWithThePhoneWritesTheShortcutOrSaysItCannot)
{
    ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
    // The phone as it comes: its Startup folder is there, nobody made it for the program.
    ASSERT_TRUE(std::filesystem::is_directory(StartUp()));
    EXPECT_EQ(ToggleRunAtStartup(), "");
    EXPECT_TRUE(std::filesystem::exists(StartUp() / "Yarvo.lnk"));
    EXPECT_EQ(ToggleRunAtStartup(), "") << "cleared";
    EXPECT_FALSE(std::filesystem::exists(StartUp() / "Yarvo.lnk"));

    // Where the folder should be lies a file: nothing can be written there.
    std::filesystem::remove_all(StartUp());
    std::ofstream(StartUp()) << "in the way";
    const std::string told = QV_GetPhrase("application name") + std::string("\n") + QV_GetPhrase("startup shortcut not written");
    EXPECT_EQ(ToggleRunAtStartup(), told);
    EXPECT_EQ(boxSoftKeys, "OK\n") << "the box's own soft key, not the main window's";
    // The box was not left on: ticking it again tries again and is told again, where clearing a
    // box that showed on would have said nothing.
    EXPECT_EQ(ToggleRunAtStartup(), told);
    std::filesystem::remove(StartUp());
}

INSTANTIATE_TEST_SUITE_P(Screens, GeneralSettingsProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
