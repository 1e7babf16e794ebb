#include "accounts/SignInPage.h"

#include "shell/MainWindow.h"
#include <language/Phrase.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <toolkit/TabbedForm.h>

#include <string>

namespace {

// What the fields and settings hold at most.
constexpr int kTextLimit = 128;
constexpr const char* kSettingAutoSignIn = "Connection/AutoSignIn";

struct PresenceEntry {
    const char* phrase;
    int32_t code;
};
constexpr PresenceEntry kPresences[] = {
    { "online", kPresenceOnline },
    { "busy", kPresenceBusy },
    { "away", kPresenceAway },
    { "invisible", kPresenceInvisible },
};

std::string Setting(const char* name)
{
    char text[kTextLimit + 1] {};
    QV_GetSettingString(name, "", text, sizeof text);
    return text;
}

std::string EncryptedSetting(const char* name)
{
    char text[kTextLimit + 1] {};
    QV_GetEncryptedSettingString(name, "", text, sizeof text);
    return text;
}

int PresenceIndex(int32_t presence)
{
    switch (presence) {
    case 2: return 2;
    case 3: return 3;
    case 5: return 1;
    default: return 0;
    }
}

void Repaint(Window& control)
{
    InvalidateRect(control.hwnd(), nullptr, TRUE);
}

}

SignInPage::SignInPage(TabbedForm* host, int32_t presence)
    : ScrollPanelPage(host)
{
    const HWND parent = panel->hwnd();
    m_emailLabel = std::make_unique<ScrollingLabel>(parent, Phrase("email address").c_str(), false);
    m_emailEdit = std::make_unique<EditControl>(parent, ES_AUTOHSCROLL, nullptr, false);
    m_passwordLabel = std::make_unique<ScrollingLabel>(parent, Phrase("password").c_str(), false);
    m_passwordEdit = std::make_unique<EditControl>(parent, ES_PASSWORD | ES_AUTOHSCROLL, nullptr, false);
    m_signInAsLabel = std::make_unique<ScrollingLabel>(parent, Phrase("sign in as").c_str(), false);
    m_presenceChooser = std::make_unique<ComboBox>(parent);
    m_resetPasswordButton = std::make_unique<PushButton>(parent, Phrase("reset password").c_str());
    m_rememberMe = std::make_unique<CheckBox>(parent, Phrase("remember me").c_str());
    m_savePassword = std::make_unique<CheckBox>(parent, Phrase("save password").c_str());
    m_autoSignIn = std::make_unique<CheckBox>(parent, Phrase("auto sign in").c_str());
    for (const PresenceEntry& entry : kPresences)
        SendMessageW(m_presenceChooser->hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Phrase(entry.phrase).c_str()));
    SendMessageW(m_presenceChooser->hwnd(), CB_SETCURSEL, static_cast<WPARAM>(PresenceIndex(presence)), 0);

    panel->AddCaptioned(m_emailLabel->hwnd(), m_emailEdit->hwnd());
    panel->AddGap(3);
    panel->AddCaptioned(m_passwordLabel->hwnd(), m_passwordEdit->hwnd());
    panel->AddGap();
    panel->AddRow(m_resetPasswordButton->hwnd());
    panel->AddGap(3);
    panel->AddRow(m_rememberMe->hwnd());
    panel->AddRow(m_savePassword->hwnd());
    panel->AddRow(m_autoSignIn->hwnd());
    panel->AddGap(3);
    panel->AddCaptioned(m_signInAsLabel->hwnd(), m_presenceChooser->hwnd());
    panel->AddGap(3);
    FinishPanel();
    PostMessageW(host->hwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_emailEdit->hwnd()), 1);
    Fill();
}

void SignInPage::Fill()
{
    const std::string user = Setting(kSettingUserName);
    const std::string plain = Setting(kSettingPlainPassword);
    const std::string digest = EncryptedSetting(kSettingPasswordDigest);
    SetWindowTextW(m_emailEdit->hwnd(), Utf8ToWide(user.c_str()).c_str());
    SetWindowTextW(m_passwordEdit->hwnd(), Utf8ToWide(plain.c_str()).c_str());
    // The saved password stays on the phone as a digest: the field only says that there is one.
    if (!digest.empty())
        m_passwordEdit->SetCueText(QV_GetPhrase("saved password"));
    const bool stored = !plain.empty() || !digest.empty();
    m_rememberMe->SetChecked(!user.empty());
    m_savePassword->SetChecked(stored);
    m_autoSignIn->SetChecked(!user.empty() && stored && QV_GetSettingLong(kSettingAutoSignIn, 1) != 0);
}

int SignInPage::Validate()
{
    if (!Shown())
        return 1;
    if (WindowText(m_emailEdit.get(), kTextLimit).empty()
        || (WindowText(m_passwordEdit.get(), kTextLimit).empty() && m_passwordEdit->CueText().empty())) {
        MessageBoxW(host->hwnd(), Phrase("must enter user and password").c_str(), Phrase("missing information").c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

void SignInPage::Apply()
{
    if (!Shown())
        return;
    const std::string user = WideToUtf8(WindowText(m_emailEdit.get(), kTextLimit));
    const std::string password = WideToUtf8(WindowText(m_passwordEdit.get(), kTextLimit));
    OwnedService primary(QV_GetPrimaryService());
    ServiceData record = ServiceDataOf(primary.Get());
    record.mask = 0;
    const bool otherUser = user != (record.userName ? record.userName : "");
    if (otherUser) {
        // Nothing of the previous user may stay with the new one.
        record.mask |= kServiceMaskUserName;
        record.userName = user.c_str();
        QV_Cleanup_User();
    }
    if (!password.empty() || otherUser) {
        record.mask |= kServiceMaskPassword;
        record.password = password.c_str();
    }
    QV_SetServiceData(primary.Get(), &record);

    QV_SetSettingString(kSettingUserName, m_rememberMe->IsChecked() ? user.c_str() : "");
    const bool savePassword = m_savePassword->IsEnabled() && m_savePassword->IsChecked();
    QV_SetEncryptedSettingString(kSettingPasswordDigest, savePassword ? record.passwordDigest : "");
    QV_SetSettingLong(kSettingAutoSignIn, m_autoSignIn->IsChecked() ? 1 : 0);

    const LRESULT index = SendMessageW(m_presenceChooser->hwnd(), CB_GETCURSEL, 0, 0);
    int32_t presence = index > 0 && index < static_cast<LRESULT>(std::size(kPresences)) ? kPresences[index].code : 1;
    QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, primary.Get()).c_str(), &presence);
}

void SignInPage::UpdateDependentBoxes(HWND control)
{
    if (control == m_rememberMe->hwnd()) {
        m_savePassword->SetEnabled(m_rememberMe->IsChecked());
        Repaint(*m_savePassword);
    }
    m_autoSignIn->SetEnabled(m_rememberMe->IsChecked() && m_savePassword->IsEnabled() && m_savePassword->IsChecked());
    Repaint(*m_autoSignIn);
}

void SignInPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    if (!control)
        return;
    if (control == m_emailEdit->hwnd() && code == EN_CHANGE) {
        // Another address needs its own password.
        m_passwordEdit->SetCueText(static_cast<const WCHAR*>(nullptr));
        return;
    }
    if (code != 0)
        return;
    if (control == m_rememberMe->hwnd() || control == m_savePassword->hwnd()) {
        UpdateDependentBoxes(control);
    } else if (control == m_resetPasswordButton->hwnd()) {
        WideString path = u"/mob/new-pass/";
        const WideString email = WindowText(m_emailEdit.get(), kTextLimit);
        if (!email.empty())
            path += u"?email=" + email;
        OpenWebPage(path.c_str());
    }
}
