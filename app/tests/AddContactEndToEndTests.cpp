// Adding a contact in the running program, signed in as the demo account: the main menu's
// "contacts" > "add a contact", a user name typed and sent, until the development server holds
// the request; a second request for someone already on the list is refused by the server, and
// the form comes back as it was sent.
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

class AddContactProgram : public SignedInProgram {
protected:
    std::u16string Title() { return Utf8ToWide(QV_GetPhrase("add a contact")); }
    bool WizardShown() { return Find(u"", Title()).has_value(); }
    // The wizard's visible windows at that depth below it (1 its own, 2 those of its form).
    std::vector<WindowInfo> WizardChildren(int depth) { return ChildrenOf(Title(), depth); }
    std::vector<WindowInfo> FormFields() { return EditsOf(Title()); }
    std::u16string WizardStatus()
    {
        for (const WindowInfo& window : WizardChildren(1))
            if (window.class_name == u"STATIC" && !window.text.empty())
                return window.text;
        return {};
    }
    void OpenWizard()
    {
        ASSERT_TRUE(WaitFor([&] { return ContactsShown(); }));
        // "menu", then "contacts" and its first item.
        ASSERT_TRUE(SoftKey(1));
        ASSERT_EQ(Device().Call("menu").text, "1");
        ASSERT_TRUE(DownToMenuItem("contacts (menu)"));
        ASSERT_TRUE(Device().Key(VK_RIGHT) && Device().Key(VK_RETURN) && Device().WaitIdle());
        ASSERT_TRUE(WaitFor([&] { return WizardShown() && FormFields().size() == 2; }));
    }
};

TEST_P(AddContactProgram, ARequestByNameReachesTheServerAndOneForAKnownContactIsRefused)
{
    OpenWizard();
    ASSERT_TRUE(Type(FormFields().at(0), u"dora"));
    Screenshot("end-to-end-add-contact-" + ScreenName() + ".png");
    ASSERT_TRUE(SoftKey(0));
    const std::u16string added = Utf8ToWide(QV_GetPhrase("contact added (footer)"));
    ASSERT_TRUE(WaitFor([&] { return WizardStatus() == added; }));
    Screenshot("end-to-end-add-contact-done-" + ScreenName() + ".png");
    const std::string sent = Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD"})");
    EXPECT_NE(sent.find(R"("name": "dora")"), std::string::npos) << sent;
    EXPECT_NE(sent.find(QV_GetPhrase("default contact request message")), std::string::npos) << sent;
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return !WizardShown(); }));

    // Bob (1003) is on the list already: digits alone go as an id, the server says he is known, and
    // the form comes back.
    OpenWizard();
    ASSERT_TRUE(Type(FormFields().at(0), u"1003"));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] {
        return Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD"})").find(R"("target-id": "1003")")
            != std::string::npos;
    }));
    ASSERT_TRUE(WaitFor([&] { return FormFields().size() == 2; }));
    EXPECT_EQ(WizardStatus(), u"");
    EXPECT_EQ(FormFields().at(0).text, u"1003") << "the form comes back as it was sent";
}

// "ok" without a name asks for the contact's; a name the server does not know comes back on the
// form, where the user finishes it instead of typing it again.
TEST_P(AddContactProgram, AnEmptyNameIsAskedForAndAMistypedOneIsPutRight)
{
    OpenWizard();
    ASSERT_TRUE(SoftKey(0));
    EXPECT_EQ(Box(), QV_GetPhrase("add a contact") + std::string("\n") + QV_GetPhrase("must enter contact"));
    ASSERT_TRUE(AnswerBox(IDOK));
    const std::string none = Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD"})");
    EXPECT_EQ(none.find(R"("command": "CONTACT ADD")"), std::string::npos) << "nothing sent";

    ASSERT_TRUE(Type(FormFields().at(0), u"dor"));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] {
        return Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD"})").find(R"("name": "dor")")
            != std::string::npos;
    }));
    ASSERT_TRUE(WaitFor([&] { return FormFields().size() == 2; }));
    ASSERT_EQ(FormFields().at(0).text, u"dor");
    // A second tap on the spot at once would be a double tap, which selects the word.
    ASSERT_TRUE(Device().Call("clock-advance 1000").ok);
    ASSERT_TRUE(Type(FormFields().at(0), u"a"));
    ASSERT_TRUE(SoftKey(0));
    const std::u16string added = Utf8ToWide(QV_GetPhrase("contact added (footer)"));
    ASSERT_TRUE(WaitFor([&] { return WizardStatus() == added; }));
    const std::string sent = Control(R"({"cmd": "received", "user": "demo", "command": "CONTACT ADD"})");
    EXPECT_NE(sent.find(R"("name": "dora")"), std::string::npos) << sent;
}

INSTANTIATE_TEST_SUITE_P(Screens, AddContactProgram, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

}
