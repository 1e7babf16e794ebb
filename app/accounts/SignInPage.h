// The service settings' sign-in tab for the user's own account while it is not in effect: the
// address and password, what the phone remembers, the presence to sign in with. "ok" stores the
// credentials and asks the messaging plug-in to sign in; only the tab the user looks at takes effect.
#pragma once

#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>

#include <cstdint>
#include <memory>

class SignInPage : public ScrollPanelPage {
public:
    SignInPage(TabbedForm* host, int32_t presence);

    void Apply() override;
    void Fill() override;
    int Validate() override;
    const char* GetTitleKey() override { return "login"; }
    const char* GetHeadingKey() override { return "account details"; }
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;

    EditControl& EmailEdit() { return *m_emailEdit; }
    EditControl& PasswordEdit() { return *m_passwordEdit; }
    ComboBox& PresenceChooser() { return *m_presenceChooser; }
    PushButton& ResetPasswordButton() { return *m_resetPasswordButton; }
    CheckBox& RememberMe() { return *m_rememberMe; }
    CheckBox& SavePassword() { return *m_savePassword; }
    CheckBox& AutoSignIn() { return *m_autoSignIn; }

private:
    void UpdateDependentBoxes(HWND control);

    std::unique_ptr<ScrollingLabel> m_emailLabel;
    std::unique_ptr<EditControl> m_emailEdit;
    std::unique_ptr<ScrollingLabel> m_passwordLabel;
    std::unique_ptr<EditControl> m_passwordEdit;
    std::unique_ptr<ScrollingLabel> m_signInAsLabel;
    std::unique_ptr<ComboBox> m_presenceChooser;
    std::unique_ptr<PushButton> m_resetPasswordButton;
    std::unique_ptr<CheckBox> m_rememberMe;
    std::unique_ptr<CheckBox> m_savePassword;
    std::unique_ptr<CheckBox> m_autoSignIn;
};
