#include "AccountCreation.h"

#include "ProxyTunnel.h"
#include "Session.h"

#include <api/Api.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

namespace {

// The user's captcha answer as the wizard stored it, at most 127 bytes and never cut inside a
// character.
std::string CaptchaResponse()
{
    const int32_t length = QV_GetVariantString(kVariantCaptchaResponse, nullptr);
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    if (length > 0)
        QV_GetVariantString(kVariantCaptchaResponse, text.data());
    text.resize(std::strlen(text.c_str()));
    if (text.size() > 127) {
        size_t cut = 127;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// The reply the web service gave, or nothing when the request failed on the way: a status other
// than 200, a reply that does not parse, or an empty body.
std::optional<std::string> ReplyBody(const Packet& answer)
{
    if (answer.GetHeaderInt("code") != 200)
        return std::nullopt;
    Packet reply;
    if (reply.Parse(answer.Body()) < 0 || reply.Body().empty())
        return std::nullopt;
    return reply.Body();
}

}

std::string AccountCreation::QueryStart()
{
    const char* language = QV_GetPhrase("iso lang code");
    const bool translated = language && std::strcmp(language, "iso lang code") != 0;
    return std::string("?lang=") + (translated ? language : "en") + "&app_id=" + kAppIdentifier;
}

void AccountCreation::Start()
{
    if (QV_GetVariantLong(kVariantCaptchaKey) != 0)
        Submit();
    else
        RequestCaptcha();
}

void AccountCreation::RequestCaptcha()
{
    // A product of two 15-bit draws, as the service expects, from the system's random source;
    // never 0, which would mean "no captcha asked for".
    std::random_device random;
    std::uniform_int_distribution<int32_t> draw(1, 0x7FFF);
    const int32_t key = draw(random) * draw(random);
    QV_SetVariantLong(kVariantCaptchaKey, key);
    const std::string url = std::string(kUrl) + QueryStart() + "&request_captcha=" + std::to_string(key);
    m_session.UrlQueue().PushBack(std::make_shared<CaptchaRequest>(*this, url));
}

void AccountCreation::Submit()
{
    ServiceData record = ServiceDataOf(m_session.PrimaryService());
    char key[32] = {};
    if (QV_GetVariantString(kVariantCaptchaKey, nullptr) < static_cast<int32_t>(sizeof key))
        QV_GetVariantString(kVariantCaptchaKey, key);
    const std::string url = std::string(kUrl) + QueryStart() + "&email="
        + UrlEncodeString(record.userName ? record.userName : "") + "&password="
        + UrlEncodeString(record.password ? record.password : "") + "&captcha_key=" + UrlEncodeString(key)
        + "&captcha_response=" + UrlEncodeString(CaptchaResponse());
    m_session.UrlQueue().PushBack(std::make_shared<RegistrationSubmitRequest>(*this, url));
}

void AccountCreation::Report(int32_t code, const char* text, int32_t length)
{
    if (!m_procedure)
        return;
    RegistrationResult result { code, text, length };
    m_procedure(m_context, &result);
}

void AccountCreation::Finish(int32_t code, const char* text, int32_t length)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskUserName | kServiceMaskPassword | kServiceMaskStatusText | kServiceMaskStatusCode
        | kServiceMaskAutoConnect;
    record.userName = "";
    record.password = "";
    record.statusText = "";
    QV_SetServiceData(m_session.PrimaryService(), &record);
    for (const char* name : { kSettingUserName, kSettingPlainPassword, kSettingPlainPasswordDigest })
        QV_SetSettingString(name, "");
    QV_SetEncryptedSettingString(kSettingPasswordDigest, "");
    m_session.SetSignUpMode(false);
    if (Session::CurrentState() != Session::Offline) {
        m_session.WakeupTimer::Stop();
        m_session.Close();
    }
    Report(code, text, length);
}

void CaptchaRequest::OnResponse(const Packet& answer)
{
    const std::optional<std::string> body = ReplyBody(answer);
    // An error page is no captcha: shown as one, its key would send the next attempt straight
    // to a submission.
    if (!body) {
        m_creation.Finish(kRegistrationUnreachable);
        return;
    }
    if (*body == "NO_CAPTCHA") {
        m_creation.Submit();
        return;
    }
    Session& session = m_creation.OwningSession();
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskAutoConnect;
    record.autoConnect = 0;
    QV_SetServiceData(session.PrimaryService(), &record);
    session.SetSignUpMode(false);
    session.WakeupTimer::Stop();
    session.Close();
    m_creation.Report(kRegistrationCaptcha, body->data(), static_cast<int32_t>(body->size()));
}

void CaptchaRequest::OnFailed(int32_t)
{
    m_creation.Finish(kRegistrationUnreachable);
}

void RegistrationSubmitRequest::OnResponse(const Packet& answer)
{
    const std::optional<std::string> body = ReplyBody(answer);
    if (!body) {
        m_creation.Finish(kRegistrationUnreachable);
        return;
    }
    QV_SetVariantLong(kVariantCaptchaKey, 0);
    if (*body == "OK") {
        Session& session = m_creation.OwningSession();
        ServiceData record = ServiceDataOf(session.PrimaryService());
        session.SetSignUpMode(false);
        session.SendLogon(record.userName ? record.userName : "");
        m_creation.Report(kRegistrationCreated);
        return;
    }
    if (*body == "INCORRECT_CAPTCHA") {
        m_creation.Finish(kRegistrationWrongCaptcha);
        return;
    }
    m_creation.Finish(kRegistrationRefused, body->data(), static_cast<int32_t>(body->size()));
}

void RegistrationSubmitRequest::OnFailed(int32_t)
{
    m_creation.Finish(kRegistrationUnreachable);
}
