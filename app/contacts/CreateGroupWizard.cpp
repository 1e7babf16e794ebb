#include "CreateGroupWizard.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

namespace {

constexpr int kReadLimit = 63;

}

CreateGroupWizard::CreateGroupWizard()
    : GroupWizard("create a group", Created)
    , SingleInstance(Components().createGroupWizard)
    , m_description(Phrase("chat group"))
{
    SetHeading(Phrase("create group (header)"));
    BuildPage();
}

void CreateGroupWizard::BuildPage()
{
    StartPage();
    m_nameEdit = AddField("group name", ES_AUTOHSCROLL | ES_LOWERCASE, kFieldLimit, m_name);
    AddGap(4);
    m_descriptionEdit = AddField("group description", ES_AUTOHSCROLL, kFieldLimit, m_description);
    FinishPage(m_nameEdit->hwnd());
    SendMessageW(m_descriptionEdit->hwnd(), EM_SETSEL, 0, -1);
}

void CreateGroupWizard::Submit()
{
    const std::u16string name = WindowText(m_nameEdit, kReadLimit);
    std::u16string description = WindowText(m_descriptionEdit, kReadLimit);
    if (IsBlank(name)) {
        Warn(Phrase("group name not entered"), "create a group", m_nameEdit->hwnd());
        return;
    }
    // Square brackets mark a group's name in message text.
    if (name.find_first_of(u"[]") != std::u16string::npos) {
        Warn(Phrase("invalid characters") + u", []", "create a group", m_nameEdit->hwnd());
        return;
    }
    if (IsBlank(description))
        description = Phrase("chat group");
    if (!CheckSignedIn())
        return;
    m_name = name;
    m_description = description;
    m_nameEdit = nullptr;
    m_descriptionEdit = nullptr;
    SendRequest(kServiceCreateGroup, WideToUtf8(name), WideToUtf8(description));
}

void CreateGroupWizard::OnResult(int64_t code)
{
    if (code == kResultSuccess) {
        ShowDone("group created", "group created (footer)");
        return;
    }
    step = Entering;
    BuildPage();
    FocusWithTextChosen(m_nameEdit->hwnd());
    static constexpr ResultHeading kHeadings[] = {
        { kResultAlreadyExists, "group already exists" },
        { kRequestNotConnected, "disconnected (response)" },
    };
    const char* heading = HeadingFor(code, kHeadings);
    SetHeading(Phrase(heading ? heading : "error"));
}
