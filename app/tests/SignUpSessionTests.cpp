// The sign-up wizard with the real messaging plug-in against the development server.
#include "FailedRegistrations.h"
#include "SignUpUser.h"

#include "../../connection/tests/ServerFixture.h"

#include <common/TextConversion.h>

#include <platform_test.h>

namespace {

class SignUpSessionTest : public servertest::SessionTest {
protected:
    void TearDown() override
    {
        testdevice::SaveScreenshotOnFailure("signup-session-");
        if (SignUpWizard* wizard = Components().signUpWizard)
            DestroyWindow(wizard->hwnd());
        PumpFor(50);
        SessionTest::TearDown();
    }

    static SignUpWizard* Wizard() { return SignUpUser::Wizard(); }
    SignUpWizard* Open() { return user.Open(); }
    void Tap(HWND control) { user.Tap(control); }
    void Type(HWND field, const char16_t* text) { user.Type(field, text); }
    void Next() { user.Next(); }
    static std::u16string StatusText() { return SignUpUser::StatusText(); }
    // Waits until the wizard has left the busy wait; false when it never does.
    bool WaitWhileBusy()
    {
        return PumpUntil([] { return !Wizard() || Wizard()->Step() != SignUpWizard::Waiting; }, 20);
    }
    // A new user's address and password, up to the first answer of the server.
    void CreateAccount(const char16_t* email, const char16_t* password)
    {
        user.EnterNewAccount(email, password);
        ASSERT_TRUE(WaitWhileBusy());
    }
    void StartServerAndPlugin()
    {
        StartServer();
        UseServers(ports);
        LoadAndStart();
    }

    SignUpUser user { [this] { PumpFor(20); } };
};

TEST_F(SignUpSessionTest, ExistingAccountSignsInFromTheWelcomePage)
{
    StartServerAndPlugin();
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    SignUpWizard* wizard = Open();
    Type(wizard->EmailEdit(), u"demo");
    Tap(wizard->HaveAccountRadio());
    Type(wizard->PasswordEdit(), u"demo");
    Next();
    ASSERT_TRUE(WaitForState(100)) << "state " << QV_GetVariantLong(kVariantConnectionState);
    EXPECT_EQ(Components().signUpWizard, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(PrimaryRecord().autoConnect, 1);
}

TEST_F(SignUpSessionTest, WrongPasswordOfAnExistingAccountIsToldAndNothingSignsIn)
{
    StartServerAndPlugin();
    SignUpWizard* wizard = Open();
    Type(wizard->EmailEdit(), u"demo");
    Tap(wizard->HaveAccountRadio());
    Type(wizard->PasswordEdit(), u"wrong");
    Next();
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty() && QV_GetVariantLong(kVariantConnectionState) == 0; }));
    EXPECT_NE(boxes[0].find(Utf8ToWide(QV_GetPhrase("login incorrect"))), std::u16string::npos);
}

TEST_F(SignUpSessionTest, NewAccountThroughACaptchaIsRegisteredAndSignedIn)
{
    StartServerAndPlugin();
    Control(R"({"cmd": "captcha", "answer": "x7k"})");
    CreateAccount(u"new@example.com", u"pw");
    ASSERT_EQ(Wizard()->Step(), SignUpWizard::Captcha);
    // The server's picture is shown whole, above the field for the answer.
    RECT picture {}, field {};
    GetWindowRect(Wizard()->CaptchaImage(), &picture);
    GetWindowRect(Wizard()->CaptchaEdit(), &field);
    EXPECT_LT(picture.bottom, field.top);
    int ink = 0;
    for (int y = picture.top; y < picture.bottom; ++y)
        for (int x = picture.left; x < picture.right; ++x)
            ink += PlatformTest_ScreenPixel(x, y) != PlatformTest_ScreenPixel(picture.left, picture.top) ? 1 : 0;
    EXPECT_GT(ink, 50);
    PlatformTest_SaveScreenshot(YARVO_GALLERY_DIR "/signup-captcha-240x320.png");
    // A wrong answer brings a new captcha, without a message.
    Type(Wizard()->CaptchaEdit(), u"abc");
    Next();
    ASSERT_TRUE(PumpUntil([] { return Wizard() && Wizard()->Step() == SignUpWizard::Captcha; }, 20)) << WideToUtf8(StatusText());
    EXPECT_TRUE(boxes.empty());
    Type(Wizard()->CaptchaEdit(), u"x7k");
    Next();
    ASSERT_TRUE(WaitWhileBusy());
    ASSERT_EQ(Wizard()->Step(), SignUpWizard::Registered) << WideToUtf8(StatusText());
    EXPECT_EQ(Wizard()->heading(), Utf8ToWide(QV_GetPhrase("registered")));
    ASSERT_TRUE(WaitForState(100));
    Next();
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_EQ(std::string(PrimaryRecord().userName), "new@example.com");
}

TEST_F(SignUpSessionTest, FailedRegistrationsSayWhyAndBackKeepsTheTypedAccount)
{
    StartServerAndPlugin();
    Control(R"({"cmd": "captcha"})");
    for (const FailedRegistration& c : FailedRegistrations()) {
        SCOPED_TRACE(c.what);
        if (!c.fault.empty())
            Control(c.fault);
        CreateAccount(c.email, u"pw");
        ASSERT_EQ(Wizard()->Step(), SignUpWizard::Failed);
        EXPECT_EQ(StatusText(), Utf8ToWide(QV_GetPhrase("registration failed (prompt)")) + u"\n\n" + c.reason);
        ASSERT_TRUE(WaitForState(0));
        Next();
        ASSERT_EQ(Wizard()->Step(), SignUpWizard::CreateAccount);
        WCHAR text[64] {};
        GetWindowTextW(Wizard()->EmailEdit(), text, 64);
        EXPECT_EQ(std::u16string(text), c.email);
        GetWindowTextW(Wizard()->PasswordEdit(), text, 64);
        EXPECT_EQ(std::u16string(text), u"pw");
        DestroyWindow(Wizard()->hwnd());
        PumpFor(20);
        Control(R"({"cmd": "reset_faults"})");
    }
}

TEST_F(SignUpSessionTest, CancellingWhileWaitingLeavesTheLateAnswerUnheard)
{
    StartServerAndPlugin();
    Control(R"({"cmd": "captcha", "answer": "x7k"})");
    Open();
    Type(Wizard()->EmailEdit(), u"late@example.com");
    Next();
    Type(Wizard()->PasswordEdit(), u"pw");
    Type(Wizard()->ConfirmEdit(), u"pw");
    ASSERT_TRUE(platform_test::PressSoftKey(Wizard()->hwnd(), 0));
    ASSERT_TRUE(platform_test::PressSoftKey(Wizard()->hwnd(), 1));
    PumpFor(20);
    ASSERT_EQ(Wizard(), nullptr);
    // The captcha still arrives, for nobody; the connection ends and nothing breaks.
    ASSERT_TRUE(PumpUntil([] { return QV_GetVariantLong(kVariantCaptchaKey) != 0; }, 20));
    ASSERT_TRUE(WaitForState(0));
    EXPECT_EQ(Wizard(), nullptr);
}

TEST_F(SignUpSessionTest, ConnectionCutAtEachStepEndsOnTheFailedPageOrOnline)
{
    struct Case {
        const char* what;
        const char* fault;
        const char* captcha;
    };
    const Case cases[] = {
        { "captcha request", R"({"cmd": "faults", "drop_on_recv": ["URL"]})", nullptr },
        { "submission", R"({"cmd": "faults", "drop_on_recv": ["URL#2"]})", nullptr },
        { "captcha answer", R"({"cmd": "faults", "drop_on_recv": ["URL#2"]})", "x7k" },
        { "sign-in after the account was made", R"({"cmd": "faults", "drop_on_recv": ["AUTH"]})", nullptr },
    };
    StartServerAndPlugin();
    int account = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control(c.captcha ? std::string(R"({"cmd": "captcha", "answer": ")") + c.captcha + "\"}"
                          : std::string(R"({"cmd": "captcha"})"));
        Control(c.fault);
        const std::u16string email = u"cut" + Utf8ToWide(std::to_string(++account).c_str()) + u"@example.com";
        CreateAccount(email.c_str(), u"pw");
        ASSERT_NE(Wizard(), nullptr);
        if (c.captcha) {
            ASSERT_EQ(Wizard()->Step(), SignUpWizard::Captcha);
            Type(Wizard()->CaptchaEdit(), u"x7k");
            Next();
            ASSERT_TRUE(WaitWhileBusy());
        }
        // Either the request failed, or it was made again after the cut and went through.
        const int32_t step = Wizard()->Step();
        ASSERT_TRUE(step == SignUpWizard::Failed || step == SignUpWizard::Registered) << step;
        if (step == SignUpWizard::Failed) {
            EXPECT_EQ(StatusText(), Utf8ToWide(QV_GetPhrase("registration failed (prompt)")) + u"\n\n"
                          + Utf8ToWide(QV_GetPhrase("error - disconnected")));
            EXPECT_TRUE(WaitForState(0));
        } else {
            // The account exists: the plug-in signs in again after the cut.
            EXPECT_TRUE(WaitForState(100)) << QV_GetVariantLong(kVariantConnectionState);
            ServiceHandle primary = QV_GetPrimaryService();
            int32_t offline = 0;
            QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, primary).c_str(), &offline);
            QV_ReleaseService(primary);
            EXPECT_TRUE(WaitForState(0));
        }
        DestroyWindow(Wizard()->hwnd());
        PumpFor(20);
        Control(R"({"cmd": "reset_faults"})");
    }
}

}
