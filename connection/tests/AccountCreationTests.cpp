// Account creation through the real plug-in against the development server, the test acting the
// sign-up wizard: the captcha request, the submission, the sign-in that follows, and every
// failure, each reporting its code and wiping the stored credentials.
#include "ServerFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using servertest::SessionTest;

namespace {

struct Outcome {
    int32_t code;
    std::string text;
};

class AccountCreationTest : public SessionTest {
protected:
    static void Record(void* context, const RegistrationResult* result)
    {
        static_cast<AccountCreationTest*>(context)->outcomes.push_back(
            { result->code, result->text ? std::string(result->text, static_cast<size_t>(result->length)) : "" });
    }

    // What the wizard does before it asks for the account: the chosen address and password go
    // into the primary service and the settings.
    void ChooseAccount(const char* email, const char* password)
    {
        OwnedService service(QV_GetPrimaryService());
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskUserName | kServiceMaskPassword;
        record.userName = email;
        record.password = password;
        QV_SetServiceData(service.Get(), &record);
        QV_SetSettingString("connection.user", email);
        QV_SetEncryptedSettingString("connection.epwd", PrimaryRecord().passwordDigest);
    }

    intptr_t Register()
    {
        RegistrationRecord record { sizeof(RegistrationRecord), &AccountCreationTest::Record, this };
        OwnedService service(QV_GetPrimaryService());
        return QV_CallFunction(ServiceFunctionName(kServiceTypeRegister, service.Get()).c_str(), &record);
    }

    bool WaitForOutcome(size_t count = 1)
    {
        return PumpUntil([&] { return outcomes.size() >= count; }, 20);
    }

    // The web requests the server fetched for the client, in order.
    std::vector<std::string> UrlsAsked()
    {
        std::string answer = Control(R"({"cmd": "received", "command": "URL"})");
        std::vector<std::string> urls;
        for (size_t at = answer.find("\"body\": \""); at != std::string::npos; at = answer.find("\"body\": \"", at + 1)) {
            at += 9;
            urls.push_back(answer.substr(at, answer.find('"', at) - at));
        }
        return urls;
    }

    void ExpectCredentialsWiped()
    {
        char text[64] = "x";
        QV_GetSettingString("connection.user", "", text, sizeof text);
        EXPECT_STREQ(text, "");
        std::strcpy(text, "x");
        QV_GetEncryptedSettingString("connection.epwd", "", text, sizeof text);
        EXPECT_STREQ(text, "");
        ServiceData record = PrimaryRecord();
        EXPECT_STREQ(record.userName ? record.userName : "", "");
        EXPECT_EQ(record.autoConnect, 0);
        EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    }

    std::vector<Outcome> outcomes;
};

TEST_F(AccountCreationTest, WithoutACaptchaTheAccountIsMadeAndSignedIn)
{
    StartServer();
    UseServers(ports);
    LoadAndStart();
    ChooseAccount("new.user@example.com", "s3cret&more");
    ASSERT_EQ(Register(), 1);
    EXPECT_EQ(Register(), 0) << "a second one while connecting";
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(outcomes[0].code, 0);
    EXPECT_EQ(outcomes[0].text, "");
    ASSERT_TRUE(WaitForState(100));
    EXPECT_TRUE(std::find(states.begin(), states.end(), 38) != states.end());
    const std::vector<std::string> urls = UrlsAsked();
    ASSERT_EQ(urls.size(), 2u);
    int32_t key = QV_GetVariantLong(kVariantCaptchaKey);
    EXPECT_EQ(key, 0) << "cleared by the answered submission";
    EXPECT_EQ(urls[0].rfind("http://www.morvanta.com/ajax/createAccount.php?lang=en&app_id=68797&request_captcha=", 0), 0u)
        << urls[0];
    const std::string asked = urls[0].substr(urls[0].rfind('=') + 1);
    EXPECT_GT(std::stoll(asked), 0);
    EXPECT_NE(urls[1].find("?lang=en&app_id=68797&email=new%2euser%40example%2ecom&password=s3cret%26more&captcha_key="
                           + asked + "&captcha_response="),
              std::string::npos)
        << urls[1];
}

TEST_F(AccountCreationTest, ACaptchaClosesTheConnectionAndTheAnswerSignsIn)
{
    StartServer();
    Control(R"({"cmd": "captcha", "answer": "x7k"})");
    UseServers(ports);
    LoadAndStart();
    ChooseAccount("captcha.user@example.com", "pw");
    ASSERT_EQ(Register(), 1);
    ASSERT_TRUE(WaitForOutcome());
    ASSERT_EQ(outcomes[0].code, 1);
    EXPECT_EQ(outcomes[0].text.rfind("\x89PNG", 0), 0u);
    ASSERT_TRUE(WaitForState(0));
    EXPECT_NE(QV_GetVariantLong(kVariantCaptchaKey), 0);
    // The credentials are kept for the answer.
    EXPECT_STREQ(PrimaryRecord().userName, "captcha.user@example.com");
    // The user answers; the next connection submits at once.
    QV_SetVariantString(kVariantCaptchaResponse, "x7k");
    ASSERT_EQ(Register(), 1);
    ASSERT_TRUE(WaitForOutcome(2));
    EXPECT_EQ(outcomes[1].code, 0);
    ASSERT_TRUE(WaitForState(100));
    const std::vector<std::string> urls = UrlsAsked();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[1].find("&captcha_response=x7k"), std::string::npos) << urls[1];
}

TEST_F(AccountCreationTest, EachFailureReportsItsCodeAndWipesTheCredentials)
{
    // Each case may first go through a captcha round (the server asks for `captcha`, the user
    // answers `response`); `fault` is set just before the request that is to fail.
    struct Case {
        const char* name;
        const char* captcha;
        std::string response;
        const char* email;
        std::string fault;
        int32_t code;
        const char* text;
        bool keyKept;
    };
    const std::string longAnswer = std::string(126, 'a') + "\xc3\xa9" + "tail";
    const std::string urlFails = R"({"cmd": "faults", "url_fail": 5})";
    const std::string page = R"({"cmd": "web_page", "path": "/ajax/createAccount.php", "page": )";
    const Case cases[] = {
        { "IncorrectCaptcha", "right", "wrong", "a@example.com", "", 2, "", false },
        { "LongAnswerCutAtACharacter", "right", longAnswer, "a@example.com", "", 2, "", false },
        { "Refused", nullptr, "", "no-at-sign", "", 4, "INVALID_EMAIL", false },
        { "CaptchaRequestFailed", nullptr, "", "a@example.com", urlFails, 3, "", true },
        { "SubmissionFailed", "right", "right", "a@example.com", urlFails, 3, "", true },
        { "ErrorPageIsNoCaptcha", nullptr, "", "a@example.com",
          page + R"({"status": 500, "body": "<html>down</html>"}})", 3, "", true },
        { "EmptyReplyIsNoCaptcha", nullptr, "", "a@example.com", page + R"({"status": 200, "body": ""}})", 3, "",
          true },
        { "EmptySubmissionReply", "right", "right", "a@example.com", page + R"({"status": 200, "body": ""}})", 3,
          "", true },
    };
    StartServer();
    UseServers(ports);
    LoadAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        Control(c.captcha ? std::string(R"({"cmd": "captcha", "answer": ")") + c.captcha + "\"}"
                          : std::string(R"({"cmd": "captcha"})"));
        ChooseAccount(c.email, "pw");
        QV_SetVariantLong(kVariantCaptchaKey, 0);
        QV_SetVariantString(kVariantCaptchaResponse, "");
        if (!c.response.empty()) {
            ASSERT_EQ(Register(), 1);
            ASSERT_TRUE(WaitForOutcome());
            ASSERT_EQ(outcomes[0].code, 1);
            ASSERT_TRUE(WaitForState(0));
            QV_SetVariantString(kVariantCaptchaResponse, c.response.c_str());
            outcomes.clear();
        }
        if (!c.fault.empty())
            Control(c.fault);
        ASSERT_EQ(Register(), 1);
        ASSERT_TRUE(WaitForOutcome());
        EXPECT_EQ(outcomes[0].code, c.code);
        EXPECT_EQ(outcomes[0].text, c.text);
        ASSERT_TRUE(WaitForState(0));
        ExpectCredentialsWiped();
        EXPECT_EQ(QV_GetVariantLong(kVariantCaptchaKey) != 0, c.keyKept);
        if (c.response == longAnswer) {
            const std::string last = UrlsAsked().back();
            EXPECT_EQ(last.substr(last.find("&captcha_response=") + 18), std::string(126, 'a')) << last;
        }
        Control(R"({"cmd": "reset_faults"})");
        Control(R"({"cmd": "web_page", "path": "/ajax/createAccount.php"})");
        PumpFor(0);
        EXPECT_EQ(outcomes.size(), 1u) << "one outcome for one attempt";
    }
}

TEST_F(AccountCreationTest, NoServerReachedReportsAFailedRequestOnceTheListWraps)
{
    m_needsServer = false;
    const int dead = hostsockets::FreePort();
    UseServers({ dead, dead });
    LoadAndStart();
    ChooseAccount("a@example.com", "pw");
    ASSERT_EQ(Register(), 1);
    ASSERT_TRUE(WaitForOutcome());
    EXPECT_EQ(outcomes[0].code, 3);
    EXPECT_EQ(outcomes.size(), 1u);
    ExpectCredentialsWiped();
    EXPECT_TRUE(std::find(states.begin(), states.end(), 38) == states.end());
}

}
