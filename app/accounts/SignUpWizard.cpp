#include "accounts/SignUpWizard.h"

#include <api/Api.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <utility>

namespace {

constexpr int kEmailLimit = 50;
// What is read of an edit field, as the service takes at most this much.
constexpr int kReadLimit = 128;
constexpr DWORD kPasswordStyle = ES_PASSWORD | ES_AUTOHSCROLL;
// An address or a captcha longer than the field is wide scrolls rather than being cut off.
constexpr DWORD kTextStyle = ES_AUTOHSCROLL;

// Posted to itself after a wrong captcha answer; wParam names the request it follows.
constexpr UINT kRegisterAgainMessage = WM_APP + 1;

// As the sign-in page stores them: the address and password in the primary service (which
// keeps the password's digest), the address and the digest in the settings.
void StoreCredentials(const WideString& email, const WideString& password)
{
    const std::string user = WideToUtf8(email);
    const std::string secret = WideToUtf8(password);
    const OwnedService primary(QV_GetPrimaryService());
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskUserName | kServiceMaskPassword;
    record.userName = user.c_str();
    record.password = secret.c_str();
    QV_SetServiceData(primary.Get(), &record);
    QV_SetSettingString(kSettingUserName, user.c_str());
    QV_SetEncryptedSettingString(kSettingPasswordDigest, record.passwordDigest);
}

intptr_t CallPrimaryService(const char* pattern, void* parameter)
{
    const OwnedService primary(QV_GetPrimaryService());
    return QV_CallFunction(ServiceFunctionName(pattern, primary.Get()).c_str(), parameter);
}

void SetEditText(EditControl& edit, const WideString& text)
{
    SetWindowTextW(edit.hwnd(), text.c_str());
}

// An address the service can take has a name and a domain around its "@".
bool LooksLikeEmail(const WideString& email)
{
    const size_t at = email.find(u'@');
    return at != WideString::npos && at > 0 && at + 1 < email.size();
}

// The service refuses an account with a word of its own; the words known here are said in the
// user's language, any other is shown as it came.
WideString RefusalText(const std::string& word)
{
    static constexpr std::pair<const char*, const char*> kKnown[] = {
        { "INVALID_EMAIL", "email address not valid" },
        { "EMAIL_IN_USE", "email address in use" },
    };
    for (const auto& [known, phrase] : kKnown)
        if (word == known)
            return Phrase(phrase);
    return Utf8StringToWide(word);
}

}

SignUpWizard::SignUpWizard()
    : WizardForm(u"", static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
    , SingleInstance(Components().signUpWizard)
{
    SetWindowTextW(hwnd(), Phrase("welcome to application").c_str());
    ShowWelcomePage(true);
}

SignUpWizard::~SignUpWizard()
{
    ShowCreateAccountPage(false);
    ShowWelcomePage(false);
    ShowCaptchaPage(false, nullptr, 0);
}

void SignUpWizard::OnInit()
{
    InitDialogMenuBar();
}

void SignUpWizard::ShowWelcomePage(bool show)
{
    if (!show) {
        if (!m_haveAccountRadio)
            return;
        m_emailLabel.reset();
        m_emailEdit.reset();
        m_haveAccountLabel.reset();
        m_haveAccountRadio.reset();
        m_newUserRadio.reset();
        m_passwordEdit.reset();
        RemovePage();
        return;
    }
    SetHeading(Phrase("welcome to application"));
    StartPage();
    HWND panel = page()->hwnd();
    m_emailLabel = std::make_unique<StaticLabel>(panel, Phrase("email address").c_str());
    m_emailEdit = std::make_unique<EditControl>(panel, kTextStyle, nullptr, false);
    SendMessageW(m_emailEdit->hwnd(), EM_LIMITTEXT, kEmailLimit, 0);
    m_haveAccountLabel = std::make_unique<StaticLabel>(panel, Phrase("have an account?").c_str());
    m_newUserRadio = std::make_unique<RadioButton>(panel, Phrase("no, new user").c_str(), nullptr);
    m_haveAccountRadio = std::make_unique<RadioButton>(panel, Phrase("yes, have password").c_str(), m_newUserRadio.get());
    m_newUserRadio->SetChecked(true);
    m_passwordEdit = std::make_unique<EditControl>(panel, kPasswordStyle, nullptr, false);
    ShowWindow(m_passwordEdit->hwnd(), SW_HIDE);

    page()->AddCaptioned(m_emailLabel->hwnd(), m_emailEdit->hwnd());
    page()->AddGap(3);
    page()->AddRow(m_haveAccountLabel->hwnd());
    page()->AddRow(m_newUserRadio->hwnd());
    page()->AddRow(m_haveAccountRadio->hwnd());
    page()->AddGap(3);
    page()->AddRow(m_passwordEdit->hwnd());
    FinishPage(m_emailEdit->hwnd());
}

void SignUpWizard::ShowCreateAccountPage(bool show)
{
    if (!show) {
        if (!m_confirmEdit)
            return;
        m_emailLabel.reset();
        m_emailEdit.reset();
        m_passwordLabel.reset();
        m_passwordEdit.reset();
        m_confirmLabel.reset();
        m_confirmEdit.reset();
        RemovePage();
        return;
    }
    SetHeading(Phrase("create account"));
    StartPage();
    HWND panel = page()->hwnd();
    m_emailLabel = std::make_unique<StaticLabel>(panel, Phrase("email address").c_str());
    m_emailEdit = std::make_unique<EditControl>(panel, kTextStyle, nullptr, false);
    SendMessageW(m_emailEdit->hwnd(), EM_LIMITTEXT, kEmailLimit, 0);
    SetEditText(*m_emailEdit, m_email);
    m_passwordLabel = std::make_unique<StaticLabel>(panel, Phrase("password").c_str());
    m_passwordEdit = std::make_unique<EditControl>(panel, kPasswordStyle, nullptr, false);
    SetEditText(*m_passwordEdit, m_password);
    m_confirmLabel = std::make_unique<StaticLabel>(panel, Phrase("confirm password").c_str());
    m_confirmEdit = std::make_unique<EditControl>(panel, kPasswordStyle, nullptr, false);
    SetEditText(*m_confirmEdit, m_password);

    page()->AddRow(m_emailLabel->hwnd());
    page()->AddRow(m_emailEdit->hwnd());
    page()->AddGap(3);
    page()->AddRow(m_passwordLabel->hwnd());
    page()->AddRow(m_passwordEdit->hwnd());
    page()->AddGap(3);
    page()->AddRow(m_confirmLabel->hwnd());
    page()->AddRow(m_confirmEdit->hwnd());
    FinishPage(m_email.empty() ? m_emailEdit->hwnd() : m_passwordEdit->hwnd());
}

void SignUpWizard::ShowCaptchaPage(bool show, const uint8_t* bytes, int32_t length)
{
    if (!show) {
        if (!m_captchaEdit && !m_captchaImage)
            return;
        m_captchaImage.reset();
        m_captchaPrompt.reset();
        m_captchaEdit.reset();
        RemovePage();
        return;
    }
    SetHeading(Phrase("create account"));
    StartPage();
    HWND panel = page()->hwnd();
    m_captchaImage = std::make_unique<ImageControl>(panel, u"");
    if (!IsImagingAvailable()) {
        MessageBoxW(hwnd(), Phrase("missing components, register on website").c_str(), Phrase("error").c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    }
    m_captchaImage->SetImageData(bytes, length > 0 ? static_cast<size_t>(length) : 0);
    m_captchaPrompt = std::make_unique<StaticLabel>(panel, Phrase("captcha prompt").c_str());
    m_captchaEdit = std::make_unique<EditControl>(panel, kTextStyle, nullptr, false);
    // As many rows as the picture needs: squeezed into one it could not be read.
    page()->AddRowsFor(m_captchaImage->hwnd(), m_captchaImage->GetPreferredHeight());
    page()->AddGap(3);
    page()->AddRow(m_captchaPrompt->hwnd());
    page()->AddRow(m_captchaEdit->hwnd());
    FinishPage(m_captchaEdit->hwnd());
}

void SignUpWizard::StartAtCreateAccount()
{
    ShowWelcomePage(false);
    ShowCreateAccountPage(true);
    step = CreateAccount;
}

void SignUpWizard::Warn(const char* text, const char* caption, HWND field)
{
    MessageBoxW(hwnd(), Phrase(text).c_str(), Phrase(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    FocusWithTextChosen(field);
}

void SignUpWizard::ChoosePasswordsToTypeAgain()
{
    FocusWithTextChosen(PasswordEdit());
    SendMessageW(ConfirmEdit(), EM_SETSEL, 0, -1);
}

void SignUpWizard::OnNext()
{
    switch (step) {
    case Welcome: {
        m_email = WindowText(m_emailEdit.get(), kReadLimit);
        m_password = WindowText(m_passwordEdit.get(), kReadLimit);
        if (!m_newUserRadio->IsChecked()) {
            if (m_email.empty() || m_password.empty()) {
                Warn("must enter user and password", "missing information",
                     m_email.empty() ? EmailEdit() : PasswordEdit());
                return;
            }
            StoreCredentials(m_email, m_password);
            int32_t presence = kPresenceOnline;
            CallPrimaryService(kServiceSetPresenceStatus, &presence);
            PostMessageW(hwnd(), WM_CLOSE, 0, 0);
            return;
        }
        if (m_email.empty()) {
            Warn("must enter user", "missing information", EmailEdit());
            return;
        }
        if (!LooksLikeEmail(m_email)) {
            Warn("email address not valid", "missing information", EmailEdit());
            return;
        }
        ShowWelcomePage(false);
        ShowCreateAccountPage(true);
        step = CreateAccount;
        return;
    }
    case CreateAccount: {
        m_email = WindowText(m_emailEdit.get(), kReadLimit);
        m_password = WindowText(m_passwordEdit.get(), kReadLimit);
        const WideString confirmation = WindowText(m_confirmEdit.get(), kReadLimit);
        if (m_email.empty() || m_password.empty()) {
            Warn("must enter user and password", "missing information",
                 m_email.empty() ? EmailEdit() : PasswordEdit());
            return;
        }
        if (!LooksLikeEmail(m_email)) {
            Warn("email address not valid", "missing information", EmailEdit());
            return;
        }
        if (m_password != confirmation) {
            Warn("confirm password mismatch", "error", nullptr);
            ChoosePasswordsToTypeAgain();
            return;
        }
        StoreCredentials(m_email, m_password);
        ShowCreateAccountPage(false);
        ShowBusy(true, nullptr);
        step = Waiting;
        if (!RequestRegistration())
            ShowFailure({});
        return;
    }
    case Captcha: {
        const std::string answer = WideToUtf8(WindowText(m_captchaEdit.get(), kReadLimit));
        QV_SetVariantString(kVariantCaptchaResponse, answer.c_str());
        ShowCaptchaPage(false, nullptr, 0);
        ShowBusy(true, nullptr);
        step = Waiting;
        if (!RequestRegistration())
            ShowFailure({});
        return;
    }
    case Failed:
        if (confirmControl)
            SetWindowTextW(confirmControl->hwnd(), Phrase("next").c_str());
        ShowStatusText(nullptr, false);
        ShowCreateAccountPage(true);
        // The address was sent, so the page starts on the passwords.
        ChoosePasswordsToTypeAgain();
        step = CreateAccount;
        return;
    case Registered:
        PostMessageW(hwnd(), WM_CLOSE, 0, 0);
        return;
    default:
        return;
    }
}

bool SignUpWizard::RequestRegistration()
{
    RegistrationRecord record {};
    record.size = 12;
    record.procedure = &SignUpWizard::OnRegisterResult;
    record.context = m_request.Issue();
    return CallPrimaryService(kServiceTypeRegister, &record) != 0;
}

void SignUpWizard::OnRegisterResult(void* context, const RegistrationResult* result)
{
    SignUpWizard* wizard = RequestToken<SignUpWizard>::Find(context);
    if (!result || !wizard)
        return;
    if (!IsWindow(wizard->hwnd()) || wizard->step != Waiting)
        return;
    wizard->HandleRegisterResult(*result);
}

void SignUpWizard::HandleRegisterResult(const RegistrationResult& result)
{
    switch (result.code) {
    case kRegistrationCreated:
        if (confirmControl && cancelControl) {
            SetWindowTextW(confirmControl->hwnd(), Phrase("finish").c_str());
            ShowWindow(cancelControl->hwnd(), SW_HIDE);
        }
        ShowBusy(false, nullptr);
        step = Registered;
        SetHeading(Phrase("registered"));
        ShowStatusText(Phrase("registered (footer)").c_str(), true);
        return;
    case kRegistrationCaptcha:
        ShowBusy(false, nullptr);
        step = Captcha;
        ShowCaptchaPage(true, reinterpret_cast<const uint8_t*>(result.text), result.length);
        return;
    case kRegistrationWrongCaptcha:
        // The plug-in closes its connection once this call returns; the new request waits for that.
        PostMessageW(hwnd(), kRegisterAgainMessage, reinterpret_cast<WPARAM>(m_request.Context()), 0);
        return;
    case kRegistrationUnreachable:
        ShowFailure(Phrase("error - disconnected"));
        return;
    case kRegistrationRefused:
        ShowFailure(result.text ? RefusalText(std::string(result.text, result.length > 0 ? result.length : 0))
                                : WideString());
        return;
    default:
        ShowFailure({});
        return;
    }
}

void SignUpWizard::ShowFailure(const std::u16string& detail)
{
    m_request.Cancel();
    if (confirmControl)
        SetWindowTextW(confirmControl->hwnd(), Phrase("back").c_str());
    WideString text = Phrase("registration failed (prompt)");
    text += u"\n\n";
    text += detail;
    ShowBusy(false, nullptr);
    step = Failed;
    SetHeading(Phrase("registration failed"));
    ShowStatusText(text.c_str(), true);
}

LRESULT SignUpWizard::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kRegisterAgainMessage)
        return WizardForm::WindowProc(window, message, wParam, lParam);
    if (step == Waiting && m_request.IsPending(reinterpret_cast<void*>(wParam))) {
        // The plug-in has cleared the stored address and password that the request takes.
        StoreCredentials(m_email, m_password);
        if (!RequestRegistration())
            ShowFailure({});
    }
    return 0;
}

LRESULT SignUpWizard::OnCommand(HWND window, WORD id, HWND control, WORD code)
{
    if (code == 0 && m_newUserRadio && m_passwordEdit) {
        if (control == m_newUserRadio->hwnd()) {
            ShowWindow(m_passwordEdit->hwnd(), SW_HIDE);
            page()->EnableSip();
        } else if (control == m_haveAccountRadio->hwnd()) {
            ShowWindow(m_passwordEdit->hwnd(), SW_SHOW);
            page()->EnableSip();
        }
    }
    return WizardForm::OnCommand(window, id, control, code);
}
