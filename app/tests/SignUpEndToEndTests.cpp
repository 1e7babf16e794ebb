// The sign-up wizard in the running program, tried as a new user would: the first start, an
// existing account, a new one through an address without its domain, a password mismatch and a
// captcha, failures and their reasons, and a cancel while the server still works.
#include "FailedRegistrations.h"
#include "ProgramEndToEnd.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <windows.h>

namespace {

std::u16string Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

TEST_P(ProgramOnScreen, FirstStartGreetsAndAnExistingAccountSignsInAndStaysSignedIn)
{
    StartServer();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WizardOpen(); }));
    EXPECT_EQ(Device().Call("softkeys").text, WideToUtf8(Phrase("ok") + u"\n" + Phrase("cancel")));
    Screenshot("end-to-end-welcome-" + ScreenName() + ".png");
    // The password field comes with "yes, have password" and goes with "no, new user".
    ASSERT_EQ(Fields().size(), 1u);
    ASSERT_TRUE(Type(Fields()[0], u"demo"));
    ASSERT_TRUE(Labelled(Phrase("yes, have password")));
    ASSERT_TRUE(Tap(*Labelled(Phrase("yes, have password"))));
    ASSERT_EQ(Fields().size(), 2u);
    ASSERT_TRUE(Tap(*Labelled(Phrase("no, new user"))));
    ASSERT_EQ(Fields().size(), 1u);
    ASSERT_TRUE(Tap(*Labelled(Phrase("yes, have password"))));
    ASSERT_TRUE(Type(Fields()[1], u"demo"));
    Screenshot("end-to-end-signin-" + ScreenName() + ".png");
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return !WizardOpen(); }));
    EXPECT_TRUE(Find(u"", u"Yarvo"));
    ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));

    // The program ends without a word (the phone turned off); the next start is signed in
    // without the wizard.
    StopProgram();
    ASSERT_TRUE(WaitFor([&] { return !Online("demo"); }));
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return Find(u"", u"Yarvo").has_value(); }));
    ASSERT_TRUE(WaitFor([&] { return Online("demo"); }));
    EXPECT_FALSE(WizardOpen());
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramOnScreen, ::testing::ValuesIn(kScreenSizes),
                         [](const auto& info) { return info.param.Name(); });

TEST_F(ProgramEndToEnd, NewAccountThroughAMismatchAndAWrongCaptchaIsRegisteredAndSignedIn)
{
    StartServer();
    Control(R"({"cmd": "captcha", "answer": "x7k"})");
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WizardOpen(); }));
    // An address without its domain is caught here, before the server is asked, and stays to be
    // finished.
    ASSERT_TRUE(Type(Fields().at(0), u"new"));
    ASSERT_TRUE(SoftKey(0));
    EXPECT_EQ(Box(), WideToUtf8(Phrase("missing information") + u"\n" + Phrase("email address not valid")));
    ASSERT_TRUE(AnswerBox(IDOK));
    ASSERT_EQ(Fields().size(), 1u);
    // A second tap on the spot at once would be a double tap, which selects the word.
    ASSERT_TRUE(Device().Call("clock-advance 1000").ok);
    ASSERT_TRUE(Type(Fields().at(0), u"@example.com"));
    ASSERT_EQ(Fields().at(0).text, u"new@example.com");
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return Fields().size() == 3; }));
    // The address stays; the passwords are typed twice, differently first.
    EXPECT_EQ(Fields()[0].text, u"new@example.com");
    ASSERT_TRUE(Type(Fields()[1], u"pw1"));
    ASSERT_TRUE(Type(Fields()[2], u"pw2"));
    ASSERT_TRUE(SoftKey(0));
    EXPECT_EQ(Box(), WideToUtf8(Phrase("error") + u"\n" + Phrase("confirm password mismatch")));
    ASSERT_TRUE(AnswerBox(IDOK));
    ASSERT_EQ(Fields().size(), 3u);
    // The field takes the focus with its text selected: the confirmation is typed anew.
    ASSERT_TRUE(Type(Fields()[2], u"pw1"));
    ASSERT_EQ(Fields()[2].text, u"pw1");
    ASSERT_TRUE(SoftKey(0));

    // The captcha: a picture above one field. A wrong answer brings a new one, without a word.
    ASSERT_TRUE(WaitForAnswer());
    ASSERT_TRUE(Labelled(Phrase("captcha prompt"))) << WideToUtf8(Status()) << Box();
    Screenshot("end-to-end-captcha-240x320.png");
    ASSERT_EQ(Fields().size(), 1u);
    ASSERT_TRUE(Type(Fields()[0], u"abc"));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return Labelled(Phrase("captcha prompt")) && Fields().size() == 1 && Fields()[0].text.empty(); }));
    EXPECT_EQ(Box(), "");
    ASSERT_TRUE(Type(Fields()[0], u"x7k"));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Status(), Phrase("registered (footer)"));
    Screenshot("end-to-end-registered-240x320.png");
    ASSERT_TRUE(WaitFor([&] { return Online("new@example.com"); }));
    // "finish".
    ASSERT_TRUE(SoftKey(0));
    EXPECT_FALSE(WizardOpen());
    EXPECT_TRUE(Running());
}

// On a keypad phone, by keys alone: a check that fails hands the keys to the field to put right
// with its text chosen whole, so what is typed next replaces it; after a mismatch the confirmation
// below it is chosen whole too.
TEST_F(ProgramEndToEnd, OnAKeypadAFailedCheckHandsTheKeysToTheFieldToPutRight)
{
    UseScreen(kKeypadScreens[0]);
    StartServer();
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return WizardOpen() && !Fields().empty() && Fields()[0].focus; }));
    auto key = [&](UINT code) { return Device().Key(code) && Device().WaitIdle(); };
    auto typed = [&](const std::u16string& text) { return Device().Text(text) && Device().WaitIdle(); };
    // The fields top to bottom, the focused one marked.
    auto fields = [&] {
        std::vector<std::u16string> texts;
        for (const WindowInfo& field : Fields())
            texts.push_back((field.focus ? u">" : u"") + field.text);
        return texts;
    };
    auto failAndAnswer = [&](const std::u16string& text) {
        ASSERT_TRUE(SoftKey(0));
        ASSERT_TRUE(WaitFor([&] { return !Box().empty(); }));
        EXPECT_EQ(Box(), WideToUtf8(text));
        ASSERT_TRUE(AnswerBox(IDOK));
    };

    ASSERT_TRUE(typed(u"new"));
    failAndAnswer(Phrase("missing information") + u"\n" + Phrase("email address not valid"));
    ASSERT_TRUE(typed(u"new@example.com"));
    EXPECT_EQ(fields(), std::vector<std::u16string> { u">new@example.com" });
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitFor([&] { return Fields().size() == 3; }));

    // The address is known: the password comes first, then the confirmation below it.
    ASSERT_TRUE(typed(u"pw1") && key(VK_DOWN) && typed(u"pw2"));
    failAndAnswer(Phrase("error") + u"\n" + Phrase("confirm password mismatch"));
    ASSERT_TRUE(typed(u"pw3"));
    EXPECT_EQ(fields(), (std::vector<std::u16string> { u"new@example.com", u">pw3", u"pw2" }));
    ASSERT_TRUE(key(VK_DOWN) && typed(u"pw3"));
    EXPECT_EQ(fields(), (std::vector<std::u16string> { u"new@example.com", u"pw3", u">pw3" }));
    ASSERT_TRUE(SoftKey(0));
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_EQ(Box(), "");
    EXPECT_EQ(Status(), Phrase("registered (footer)"));
}

TEST_F(ProgramEndToEnd, RefusedAndDroppedRegistrationsSayWhyAndBackKeepsTheTypedAccount)
{
    StartServer();
    StartProgram();
    for (const FailedRegistration& c : FailedRegistrations()) {
        SCOPED_TRACE(c.what);
        if (!c.fault.empty())
            Control(c.fault);
        EnterNewAccount(c.email, u"secret");
        ASSERT_TRUE(WaitForAnswer());
        EXPECT_EQ(Status(), Phrase("registration failed (prompt)") + u"\n\n" + c.reason);
        // "back": the create-account page again, filled as the user left it.
        ASSERT_TRUE(SoftKey(0));
        ASSERT_TRUE(WaitFor([&] { return Fields().size() == 3; }));
        EXPECT_EQ(Fields()[0].text, c.email);
        EXPECT_EQ(Fields()[1].text, u"secret");
        EXPECT_EQ(Fields()[2].text, u"secret");
        EXPECT_TRUE(Status().empty());
        ASSERT_TRUE(SoftKey(1));
        ASSERT_TRUE(WaitFor([&] { return !WizardOpen(); }));
        Control(R"({"cmd": "reset_faults"})");
        // The next start of the wizard: the main window's first-run check has run, so the
        // program is started afresh for the next case.
        StopProgram();
        StartProgram();
    }
}

TEST_F(ProgramEndToEnd, CancellingWhileTheServerWorksLeavesItsLateAnswerUnheard)
{
    StartServer();
    Control(R"({"cmd": "captcha", "answer": "x7k"})");
    StartProgram();
    EnterNewAccount(u"late@example.com", u"secret");
    ASSERT_TRUE(SoftKey(1));
    ASSERT_TRUE(WaitFor([&] { return !WizardOpen(); }));
    // The captcha is still asked for and delivered, for nobody.
    Control(R"({"cmd": "wait", "command": "URL", "timeout": 30})");
    ASSERT_TRUE(Device().WaitIdle());
    EXPECT_TRUE(Running());
    EXPECT_FALSE(WizardOpen());
    EXPECT_TRUE(Find(u"", u"Yarvo"));
}

}
