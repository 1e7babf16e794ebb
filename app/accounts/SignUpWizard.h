// The window that greets a user without an account on the phone: an address and either the
// password of an existing account (stored, then signed in at once) or a new account, which the
// messaging plug-in registers with the service, asking for a captcha on the way when the service
// wants one.
#pragma once

#include "shell/ComponentTable.h"

#include <toolkit/EditControl.h>
#include <toolkit/ImageControl.h>
#include <toolkit/RadioButton.h>
#include <toolkit/StaticLabel.h>
#include <toolkit/WizardForm.h>

#include <api/Connection.h>
#include <api/RequestToken.h>

#include <cstdint>
#include <memory>
#include <string>

class SignUpWizard : public WizardForm, public SingleInstance<SignUpWizard> {
public:
    enum Step : int32_t { Welcome = 0, CreateAccount = 1, Waiting = 2, Captcha = 3, Failed = 4, Registered = 5 };

    SignUpWizard();
    ~SignUpWizard() override;

    void OnInit() override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    void ShowWelcomePage(bool show);
    void ShowCreateAccountPage(bool show);
    void ShowCaptchaPage(bool show, const uint8_t* bytes, int32_t length);
    // What the service settings' register page does: straight to the create-account page.
    void StartAtCreateAccount();

    int32_t Step() const { return step; }
    // The page's controls, null while their page is not built.
    HWND EmailEdit() const { return Handle(m_emailEdit); }
    HWND PasswordEdit() const { return Handle(m_passwordEdit); }
    HWND ConfirmEdit() const { return Handle(m_confirmEdit); }
    HWND NewUserRadio() const { return Handle(m_newUserRadio); }
    HWND HaveAccountRadio() const { return Handle(m_haveAccountRadio); }
    HWND CaptchaImage() const { return Handle(m_captchaImage); }
    HWND CaptchaEdit() const { return Handle(m_captchaEdit); }

protected:
    void Confirm() override { OnNext(); }
    LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code) override;

private:
    template <class Control>
    static HWND Handle(const std::unique_ptr<Control>& control)
    {
        return control ? control->hwnd() : nullptr;
    }

    void OnNext();
    // The context names the request, never the wizard: a result that comes after the wizard
    // closed, or for an earlier request, finds no wizard.
    static void OnRegisterResult(void* context, const RegistrationResult* result);
    void HandleRegisterResult(const RegistrationResult& result);
    // Asks the plug-in to register the stored address and password; false when it refused.
    bool RequestRegistration();
    void ShowFailure(const std::u16string& detail);
    // Tells what is wrong with the page; the keys then go to `field` (when given), the one to put right.
    void Warn(const char* text, const char* caption, HWND field);
    // Neither password can be read back to be put right: the password takes the keys and both are
    // chosen whole, so each is typed again, the confirmation next.
    void ChoosePasswordsToTypeAgain();

    std::u16string m_email;
    std::u16string m_password;
    RequestToken<SignUpWizard> m_request { *this };

    std::unique_ptr<StaticLabel> m_emailLabel;
    std::unique_ptr<EditControl> m_emailEdit;
    std::unique_ptr<StaticLabel> m_haveAccountLabel;
    std::unique_ptr<RadioButton> m_newUserRadio;
    std::unique_ptr<RadioButton> m_haveAccountRadio;
    std::unique_ptr<StaticLabel> m_passwordLabel;
    std::unique_ptr<EditControl> m_passwordEdit;
    std::unique_ptr<StaticLabel> m_confirmLabel;
    std::unique_ptr<EditControl> m_confirmEdit;
    std::unique_ptr<ImageControl> m_captchaImage;
    std::unique_ptr<StaticLabel> m_captchaPrompt;
    std::unique_ptr<EditControl> m_captchaEdit;
};
