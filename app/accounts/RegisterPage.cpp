#include "accounts/RegisterPage.h"

#include "accounts/SignUpWizard.h"
#include "shell/ComponentTable.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

RegisterPage::RegisterPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    m_promptLabel = std::make_unique<StaticLabel>(panel->hwnd(), Phrase("press ok to begin registration").c_str());
    panel->AddRow(m_promptLabel->hwnd());
    FinishPanel();
}

void RegisterPage::Apply()
{
    if (!Shown())
        return;
    SignUpWizard* wizard = GetSignUpWizard();
    if (!wizard)
        return;
    wizard->StartAtCreateAccount();
    wizard->Show();
}
