// The sign-up wizard in the test's own process, driven by taps, typing and the soft keys, with
// the messaging plug-in's functions stood in for, so that every answer of a registration, and
// its timing, is the test's to choose.
#include "ProgramLoop.h"
#include "ScreenSizes.h"
#include "SignUpUser.h"
#include "WizardTestSupport.h"
#include "shell/MainWindow.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <DeviceTest.h>
#include <platform_shell_test.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

std::string Setting(const char* name)
{
    char text[128] {};
    QV_GetSettingString(name, "", text, sizeof text);
    return text;
}

std::string EncryptedSetting(const char* name)
{
    char text[128] {};
    QV_GetEncryptedSettingString(name, "", text, sizeof text);
    return text;
}

WideString TextOf(HWND window)
{
    return SignUpUser::TextOf(window);
}

struct Box {
    WideString text;
    WideString caption;
};

// The plug-in's side: what the wizard asked, and the callbacks it handed over.
struct PluginStandIn {
    intptr_t registerAnswer { 1 };
    std::vector<RegistrationRecord> registrations;
    // The primary service's user name and password as each registration found them.
    std::vector<std::pair<std::string, std::string>> credentialsAtRegistration;
    std::vector<int32_t> presences;
    std::vector<std::string> captchaAnswers;
};

class SignUpWizardTest : public testdevice::DeviceTest {
protected:
    SignUpWizardTest()
    {
        s_self = this;
        ServiceHandle primary = QV_GetPrimaryService();
        m_registerName = ServiceFunctionName(kServiceTypeRegister, primary);
        m_presenceName = ServiceFunctionName(kServiceSetPresenceStatus, primary);
        QV_ReleaseService(primary);
        QV_RegisterFunction(m_registerName.c_str(), &SignUpWizardTest::Register, this);
        QV_RegisterFunction(m_presenceName.c_str(), &SignUpWizardTest::SetPresence, this);
        m_boxTimer = SetTimer(nullptr, 0, 10, &SignUpWizardTest::AnswerBoxes);
    }
    ~SignUpWizardTest() override
    {
        testdevice::SaveScreenshotOnFailure("signup-");
        if (SignUpWizard* wizard = Components().signUpWizard)
            DestroyWindow(wizard->hwnd());
        Pump();
        KillTimer(nullptr, m_boxTimer);
        QV_UnregisterFunction(m_registerName.c_str());
        QV_UnregisterFunction(m_presenceName.c_str());
        QV_API_Cleanup();
        platform_test::ResetShell();
        s_self = nullptr;
    }

    // The program's loop: the foreground form takes its dialog keys first.
    static void Pump() { PumpAsProgram(); }
    static SignUpWizard* Wizard() { return SignUpUser::Wizard(); }
    SignUpWizard* Open() { return user.Open(); }
    void Tap(HWND control) { user.Tap(control); }
    void Type(HWND field, const char16_t* text) { user.Type(field, text); }
    void Next() { user.Next(); }
    static WideString StatusText() { return SignUpUser::StatusText(); }
    // The plug-in answers the last registration.
    void Answer(int32_t code, const std::string& bytes = {})
    {
        ASSERT_FALSE(plugin.registrations.empty());
        const RegistrationRecord& record = plugin.registrations.back();
        RegistrationResult result { code, bytes.data(), static_cast<int32_t>(bytes.size()) };
        record.procedure(record.context, &result);
        Pump();
    }
    void RegisterNewAccount(const char16_t* email, const char16_t* password) { user.EnterNewAccount(email, password); }
    // A new account sent off and the plug-in's first answer to it; the wizard on its next page.
    SignUpWizard* AnsweredNewAccount(int32_t code, const std::string& bytes)
    {
        RegisterNewAccount(u"new@example.com", u"secret");
        Answer(code, bytes);
        return Wizard();
    }

    SignUpUser user { [] { Pump(); } };
    PluginStandIn plugin;
    std::vector<Box> boxes;

private:
    static intptr_t Register(void* context, void* parameter)
    {
        auto* self = static_cast<SignUpWizardTest*>(context);
        self->plugin.registrations.push_back(*static_cast<RegistrationRecord*>(parameter));
        ServiceHandle primary = QV_GetPrimaryService();
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(primary, &record);
        self->plugin.credentialsAtRegistration.emplace_back(record.userName ? record.userName : "",
                                                            record.password ? record.password : "");
        QV_ReleaseService(primary);
        std::string answer(QV_GetVariantString(kVariantCaptchaResponse, nullptr), '\0');
        QV_GetVariantString(kVariantCaptchaResponse, answer.data());
        self->plugin.captchaAnswers.push_back(answer.c_str());
        return self->plugin.registerAnswer;
    }
    static intptr_t SetPresence(void* context, void* parameter)
    {
        static_cast<SignUpWizardTest*>(context)->plugin.presences.push_back(*static_cast<int32_t*>(parameter));
        return 1;
    }
    static void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD)
    {
        if (s_self && platform_test::MessageBoxWindow()) {
            s_self->boxes.push_back({ platform_test::MessageBoxText(), platform_test::MessageBoxCaption() });
            platform_test::AnswerMessageBox(IDOK);
        }
    }

    static inline SignUpWizardTest* s_self = nullptr;
    std::string m_registerName;
    std::string m_presenceName;
    UINT_PTR m_boxTimer { 0 };
};

TEST_F(SignUpWizardTest, WelcomePageAsksForAnAddressAndOffersThePasswordOnlyToExistingUsers)
{
    SignUpWizard* wizard = Open();
    EXPECT_EQ(TextOf(wizard->hwnd()), Phrase("welcome to application"));
    EXPECT_EQ(wizard->heading(), Phrase("welcome to application"));
    EXPECT_EQ(GetFocus(), wizard->EmailEdit());
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 0), Phrase("ok"));
    EXPECT_EQ(platform_test::SoftKeyText(wizard->hwnd(), 1), Phrase("cancel"));
    EXPECT_FALSE(IsWindowVisible(wizard->PasswordEdit()));
    Tap(wizard->HaveAccountRadio());
    EXPECT_TRUE(IsWindowVisible(wizard->PasswordEdit()));
    Tap(wizard->NewUserRadio());
    EXPECT_FALSE(IsWindowVisible(wizard->PasswordEdit()));
    // The address field takes at most 50 characters.
    Type(wizard->EmailEdit(), std::u16string(60, u'a').c_str());
    EXPECT_EQ(TextOf(wizard->EmailEdit()).size(), 50u);
}

TEST_F(SignUpWizardTest, MissingInputIsReportedAndTheTypedTextStays)
{
    struct Case {
        const char* what;
        bool haveAccount;
        const char16_t* email;
        const char16_t* password;
        const char* message;
        bool passwordToPutRight; // else the address
    };
    const Case cases[] = {
        { "new user without an address", false, u"", u"", "must enter user", false },
        // The service would refuse it with a word of its own: said here, before anything is sent.
        { "new user with an address without @", false, u"no-at-sign", u"", "email address not valid", false },
        { "new user with nothing after the @", false, u"someone@", u"", "email address not valid", false },
        { "account without a password", true, u"demo", u"", "must enter user and password", true },
        { "account without an address", true, u"", u"secret", "must enter user and password", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        SignUpWizard* wizard = Open();
        if (c.haveAccount)
            Tap(wizard->HaveAccountRadio());
        if (*c.email)
            Type(wizard->EmailEdit(), c.email);
        if (*c.password)
            Type(wizard->PasswordEdit(), c.password);
        Next();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Phrase(c.message));
        EXPECT_EQ(boxes[0].caption, Phrase("missing information"));
        ASSERT_EQ(Wizard(), wizard);
        EXPECT_EQ(wizard->Step(), SignUpWizard::Welcome);
        EXPECT_EQ(TextOf(wizard->EmailEdit()), c.email);
        EXPECT_EQ(TextOf(wizard->PasswordEdit()), c.password);
        EXPECT_TRUE(wizardtest::KeysOnWholeText(c.passwordToPutRight ? wizard->PasswordEdit() : wizard->EmailEdit()));
        EXPECT_TRUE(Setting("connection.user").empty());
        DestroyWindow(wizard->hwnd());
        Pump();
        ASSERT_EQ(Wizard(), nullptr);
    }
    EXPECT_TRUE(plugin.presences.empty());
}

TEST_F(SignUpWizardTest, ExistingAccountIsStoredSignedInAndTheWizardCloses)
{
    SignUpWizard* wizard = Open();
    Type(wizard->EmailEdit(), u"demo");
    Tap(wizard->HaveAccountRadio());
    Type(wizard->PasswordEdit(), u"demo");
    Next();
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Setting("connection.user"), "demo");
    // The password's digest is kept enciphered, never the password.
    EXPECT_EQ(EncryptedSetting("connection.epwd"), "fe01ce2a7fbac8fafaed7c982a04e229");
    EXPECT_TRUE(Setting("connection.pass").empty());
    ServiceHandle primary = QV_GetPrimaryService();
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(primary, &record);
    EXPECT_STREQ(record.userName, "demo");
    QV_ReleaseService(primary);
    EXPECT_EQ(plugin.presences, std::vector<int32_t> { 1 });
    EXPECT_TRUE(plugin.registrations.empty());
}

TEST_F(SignUpWizardTest, CreateAccountPageChecksTheConfirmationBeforeRegistering)
{
    SignUpWizard* wizard = Open();
    Type(wizard->EmailEdit(), u"new@example.com");
    Next();
    ASSERT_EQ(wizard->Step(), SignUpWizard::CreateAccount);
    EXPECT_EQ(wizard->heading(), Phrase("create account"));
    EXPECT_EQ(TextOf(wizard->EmailEdit()), u"new@example.com");
    // With the address known the password is what the user types next.
    EXPECT_EQ(GetFocus(), wizard->PasswordEdit());
    Type(wizard->PasswordEdit(), u"secret1");
    Type(wizard->ConfirmEdit(), u"secret2");
    Next();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Phrase("confirm password mismatch"));
    EXPECT_EQ(boxes[0].caption, Phrase("error"));
    EXPECT_EQ(wizard->Step(), SignUpWizard::CreateAccount);
    EXPECT_TRUE(wizardtest::KeysOnWholeText(wizard->PasswordEdit())) << "both passwords are typed again";
    // The address, changed here, is checked again.
    SetWindowTextW(wizard->EmailEdit(), u"new.example.com");
    SetWindowTextW(wizard->ConfirmEdit(), u"secret1");
    Next();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Phrase("email address not valid"));
    EXPECT_EQ(wizard->Step(), SignUpWizard::CreateAccount);
    EXPECT_TRUE(plugin.registrations.empty());
    EXPECT_TRUE(Setting("connection.user").empty());
}

TEST_F(SignUpWizardTest, RegistrationOutcomesEndOnTheirPage)
{
    struct Case {
        const char* what;
        int32_t code;
        std::string bytes;
        int32_t step;
        const char* heading;
        WideString status;
    };
    const WideString failed = Phrase("registration failed (prompt)") + u"\n\n";
    const Case cases[] = {
        { "registered", 0, "", SignUpWizard::Registered, "registered", Phrase("registered (footer)") },
        { "captcha", 1, "\x89PNG picture", SignUpWizard::Captcha, "create account", u"" },
        { "lost", 3, "", SignUpWizard::Failed, "registration failed", failed + Phrase("error - disconnected") },
        { "refused", 4, "Address already in use", SignUpWizard::Failed, "registration failed",
          failed + u"Address already in use" },
        // The service's own words for a refusal are said in the user's language.
        { "refused, address taken", 4, "EMAIL_IN_USE", SignUpWizard::Failed, "registration failed",
          failed + Phrase("email address in use") },
        { "refused, address not valid", 4, "INVALID_EMAIL", SignUpWizard::Failed, "registration failed",
          failed + Phrase("email address not valid") },
        { "unknown code", 9, "", SignUpWizard::Failed, "registration failed", failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin = {};
        RegisterNewAccount(u"new@example.com", u"secret");
        ASSERT_EQ(plugin.registrations.size(), 1u);
        EXPECT_EQ(plugin.registrations[0].size, 12u);
        EXPECT_EQ(plugin.credentialsAtRegistration[0], (std::pair<std::string, std::string>("new@example.com", "secret")));
        EXPECT_EQ(Setting("connection.user"), "new@example.com");
        SignUpWizard* wizard = Wizard();
        ASSERT_EQ(wizard->Step(), SignUpWizard::Waiting);
        ASSERT_NE(wizard->busyIndicator(), nullptr);
        EXPECT_EQ(wizard->EmailEdit(), nullptr);

        Answer(c.code, c.bytes);
        EXPECT_EQ(wizard->Step(), c.step);
        EXPECT_EQ(wizard->busyIndicator(), nullptr);
        EXPECT_EQ(wizard->heading(), Phrase(c.heading));
        EXPECT_EQ(StatusText(), c.status);
        if (c.step == SignUpWizard::Captcha) {
            EXPECT_NE(wizard->CaptchaImage(), nullptr);
            EXPECT_EQ(GetFocus(), wizard->CaptchaEdit());
        }
        // A second answer to the same request changes nothing.
        Answer(0);
        EXPECT_EQ(wizard->Step(), c.step);
        DestroyWindow(wizard->hwnd());
        Pump();
        ASSERT_EQ(Wizard(), nullptr);
    }
}

TEST_F(SignUpWizardTest, CaptchaAnswerIsSentAndAWrongOneBringsANewCaptcha)
{
    SignUpWizard* wizard = AnsweredNewAccount(1, "first picture");
    ASSERT_EQ(wizard->Step(), SignUpWizard::Captcha);
    Type(wizard->CaptchaEdit(), u"w0rd");
    Next();
    ASSERT_EQ(plugin.registrations.size(), 2u);
    EXPECT_EQ(plugin.captchaAnswers[1], "w0rd");
    EXPECT_EQ(wizard->Step(), SignUpWizard::Waiting);
    EXPECT_EQ(wizard->CaptchaEdit(), nullptr);

    // The plug-in clears the stored credentials before it reports a wrong answer; the wizard
    // stores them again before it asks once more, without a message.
    ServiceHandle primary = QV_GetPrimaryService();
    ServiceData cleared {};
    cleared.size = sizeof cleared;
    cleared.mask = kServiceMaskUserName | kServiceMaskPassword;
    cleared.userName = "";
    cleared.password = "";
    QV_SetServiceData(primary, &cleared);
    QV_ReleaseService(primary);
    QV_SetSettingString("connection.user", "");
    Answer(2);
    ASSERT_EQ(plugin.registrations.size(), 3u);
    EXPECT_EQ(plugin.credentialsAtRegistration[2], (std::pair<std::string, std::string>("new@example.com", "secret")));
    EXPECT_EQ(Setting("connection.user"), "new@example.com");
    EXPECT_EQ(wizard->Step(), SignUpWizard::Waiting);
    EXPECT_TRUE(boxes.empty());
    Answer(1, "second picture");
    EXPECT_EQ(wizard->Step(), SignUpWizard::Captcha);
    Type(wizard->CaptchaEdit(), u"word");
    Next();
    Answer(0);
    EXPECT_EQ(wizard->Step(), SignUpWizard::Registered);
    // "finish": the confirm key closes the wizard.
    Next();
    EXPECT_EQ(Wizard(), nullptr);
}

TEST_F(SignUpWizardTest, BackFromAFailureReturnsToTheFilledCreateAccountPage)
{
    SignUpWizard* wizard = AnsweredNewAccount(4, "Address already in use");
    ASSERT_EQ(wizard->Step(), SignUpWizard::Failed);
    Next();
    EXPECT_EQ(wizard->Step(), SignUpWizard::CreateAccount);
    EXPECT_EQ(wizard->statusLabel(), nullptr);
    EXPECT_EQ(TextOf(wizard->EmailEdit()), u"new@example.com");
    EXPECT_EQ(TextOf(wizard->PasswordEdit()), u"secret");
    EXPECT_EQ(TextOf(wizard->ConfirmEdit()), u"secret");
    EXPECT_TRUE(wizardtest::KeysOnWholeText(wizard->PasswordEdit())) << "the passwords are typed again";
    Next();
    EXPECT_EQ(plugin.registrations.size(), 2u);
    EXPECT_EQ(wizard->Step(), SignUpWizard::Waiting);
}

TEST_F(SignUpWizardTest, RegistrationThePlugInRefusesEndsOnTheFailedPage)
{
    plugin.registerAnswer = 0;
    RegisterNewAccount(u"new@example.com", u"secret");
    SignUpWizard* wizard = Wizard();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->Step(), SignUpWizard::Failed);
    EXPECT_EQ(wizard->busyIndicator(), nullptr);
    EXPECT_EQ(StatusText(), Phrase("registration failed (prompt)") + u"\n\n");
}

TEST_F(SignUpWizardTest, ResultAfterTheWizardClosedOrForAnEarlierRequestIsIgnored)
{
    RegisterNewAccount(u"new@example.com", u"secret");
    const RegistrationRecord first = plugin.registrations.back();
    // Cancel while waiting: the wizard goes.
    user.SoftKey(1);
    ASSERT_EQ(Wizard(), nullptr);
    RegistrationResult late { 0, nullptr, 0 };
    first.procedure(first.context, &late);
    Pump();
    EXPECT_EQ(Wizard(), nullptr);

    // A new wizard waiting for its own request is not moved by the old one's answer.
    RegisterNewAccount(u"other@example.com", u"secret");
    ASSERT_EQ(Wizard()->Step(), SignUpWizard::Waiting);
    RegistrationResult stale { 4, "old", 3 };
    first.procedure(first.context, &stale);
    Pump();
    EXPECT_EQ(Wizard()->Step(), SignUpWizard::Waiting);
    Answer(0);
    EXPECT_EQ(Wizard()->Step(), SignUpWizard::Registered);
}

TEST_F(SignUpWizardTest, MainWindowGreetsOnlyAUserWithoutAnAccount)
{
    for (const char* user : { "", "demo" }) {
        SCOPED_TRACE(user);
        QV_SetSettingString("connection.user", user);
        MainWindow* window = GetMainWindow();
        Pump();
        SignUpWizard* wizard = Wizard();
        EXPECT_EQ(wizard != nullptr, !*user);
        if (wizard) {
            EXPECT_TRUE(IsWindowVisible(wizard->hwnd()));
            EXPECT_EQ(GetForegroundWindow(), wizard->hwnd());
            EXPECT_EQ(GetWindow(wizard->hwnd(), GW_OWNER), window->hwnd());
            // Once: activating the main window again brings the open wizard back, no second one.
            DestroyWindow(wizard->hwnd());
            Pump();
            SendMessageW(window->hwnd(), WM_ACTIVATE, WA_ACTIVE, 0);
            Pump();
            EXPECT_EQ(Wizard(), nullptr);
        }
        DeleteComponent(Components().mainWindow);
        Pump();
    }
}

// Pictures of each page at both screen sizes for people to look at (and the README):
// gallery/signup-<page>-<width>x<height>.png in the build folder.
TEST_F(SignUpWizardTest, PagesAtBothScreenSizes)
{
    const std::filesystem::path folder = YARVO_GALLERY_DIR;
    std::filesystem::create_directories(folder);
    for (const ScreenSize& size : kScreenSizes) {
        FreshScreen screen(size);
        const std::string suffix = "-" + size.Name() + ".png";
        auto shoot = [&](const char* page) {
            Pump();
            EXPECT_TRUE(PlatformTest_SaveScreenshot((folder / ("signup-" + std::string(page) + suffix)).string().c_str()));
        };
        SignUpWizard* wizard = Open();
        Type(wizard->EmailEdit(), u"demo");
        Tap(wizard->HaveAccountRadio());
        Type(wizard->PasswordEdit(), u"demo");
        // The input panel down, as after the last key.
        Tap(wizard->HaveAccountRadio());
        shoot("welcome");
        DestroyWindow(wizard->hwnd());
        Pump();
        plugin = {};
        RegisterNewAccount(u"new@example.com", u"secret");
        shoot("waiting");
        Answer(4, "EMAIL_IN_USE");
        shoot("failed");
        DestroyWindow(Wizard()->hwnd());
        Pump();
    }
}

}
