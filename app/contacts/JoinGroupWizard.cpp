#include "JoinGroupWizard.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

namespace {

constexpr int kReadLimit = 127;

}

JoinGroupWizard::JoinGroupWizard()
    : GroupWizard("join a group", Finished)
    , SingleInstance(Components().joinGroupWizard)
{
    SetHeading(Phrase("join a group"));
    BuildPage();
}

void JoinGroupWizard::BuildPage()
{
    StartPage();
    m_nameEdit = AddField("group name", ES_AUTOHSCROLL | ES_LOWERCASE, kNameLimit, m_groupName);
    AddGap(4);
    m_passwordEdit = nullptr;
    if (step == Password) {
        EnableWindow(m_nameEdit->hwnd(), FALSE);
        m_passwordEdit = AddField("password", ES_AUTOHSCROLL | ES_PASSWORD, kPasswordLimit, {});
    }
    FinishPage(m_passwordEdit ? m_passwordEdit->hwnd() : m_nameEdit->hwnd());
}

void JoinGroupWizard::SetGroupName(const std::u16string& name)
{
    m_groupName = name;
    if (m_nameEdit) {
        SetWindowTextW(m_nameEdit->hwnd(), name.c_str());
        InvalidateRect(m_nameEdit->hwnd(), nullptr, TRUE);
    }
}

void JoinGroupWizard::Submit()
{
    m_groupName = WindowText(m_nameEdit, kReadLimit);
    const std::u16string password = WindowText(m_passwordEdit, kReadLimit);
    if (IsBlank(m_groupName)) {
        Warn(Phrase("group name not entered"), "join a group", m_nameEdit->hwnd());
        return;
    }
    if (!CheckSignedIn())
        return;
    m_nameEdit = nullptr;
    m_passwordEdit = nullptr;
    SendRequest(kServiceGroupSubscribe, WideToUtf8(m_groupName), WideToUtf8(password));
}

void JoinGroupWizard::OnResult(int64_t code)
{
    if (code == kResultSuccess) {
        ShowDone("group joined", "group joined (footer)");
        return;
    }
    if (code == kResultTooManyGroups) {
        const bool premium = (QV_GetVariantLong(kVariantPrivileges) & kPrivilegePremium) != 0;
        ShowDone("access denied", premium ? "too many groups (premium acct)" : "too many groups (free acct)");
        return;
    }
    static constexpr ResultHeading kHeadings[] = {
        { kResultNotFound, "no such group" },
        { kResultAlreadyExists, "already in group" },
        { kResultAccessDenied, "access denied" },
        { kResultGroupFull, "group is full" },
        { kResultBanned, "you are banned" },
        { kRequestNotConnected, "disconnected" },
    };
    // A group that wants its password asks for it.
    step = code == kResultAccessDenied ? Password : Entering;
    BuildPage();
    FocusWithTextChosen(m_passwordEdit ? m_passwordEdit->hwnd() : m_nameEdit->hwnd());
    ShowFailure(HeadingFor(code, kHeadings), code);
}
