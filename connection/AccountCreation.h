// Creating a new account over a connection that does not sign in: a captcha request and the
// account's submission go to the account web service through the server, and the outcome
// reaches the procedure the sign-up wizard gave. Every failure wipes the stored credentials and
// closes the connection. Owned by the session. UI thread only.
#pragma once

#include "UrlRequest.h"

#include <api/Connection.h>

#include <string>

class Session;

class AccountCreation {
public:
    static constexpr const char* kUrl = "http://www.morvanta.com/ajax/createAccount.php";
    static constexpr const char* kAppIdentifier = "68797";

    explicit AccountCreation(Session& session) : m_session(session) { }

    // Where the outcome goes; kept until the next registration replaces it.
    void SetCallback(RegistrationProc procedure, void* context)
    {
        m_procedure = procedure;
        m_context = context;
    }
    // The connection is up in sign-up mode: a captcha is asked for, or, with a captcha key set,
    // the account is submitted.
    void Start();
    void RequestCaptcha();
    void Submit();
    // The credential reset, then the report.
    void Finish(int32_t code, const char* text = nullptr, int32_t length = 0);
    void Report(int32_t code, const char* text = nullptr, int32_t length = 0);

    Session& OwningSession() { return m_session; }

    // The query's start: "?lang=" and the phone's language, then the application identifier.
    static std::string QueryStart();

private:
    Session& m_session;
    RegistrationProc m_procedure { nullptr };
    void* m_context { nullptr };
};

// The captcha request: "NO_CAPTCHA" submits at once, a picture goes to the user.
class CaptchaRequest : public UrlRequest {
public:
    CaptchaRequest(AccountCreation& creation, const std::string& url) : UrlRequest(url), m_creation(creation) { }
    void OnResponse(const Packet& answer) override;
    void OnFailed(int32_t code) override;

private:
    AccountCreation& m_creation;
};

// The account with the captcha answer: "OK" signs in, anything else fails.
class RegistrationSubmitRequest : public UrlRequest {
public:
    RegistrationSubmitRequest(AccountCreation& creation, const std::string& url) : UrlRequest(url), m_creation(creation) { }
    void OnResponse(const Packet& answer) override;
    void OnFailed(int32_t code) override;

private:
    AccountCreation& m_creation;
};
