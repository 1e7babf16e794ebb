#include "GeneralPage.h"

#include <api/Names.h>
#include <language/Phrase.h>
#include "StartupShortcut.h"

#include <toolkit/KineticScrollView.h>
#include <toolkit/TabbedForm.h>

namespace {

constexpr const char16_t* kProgramName = u"Yarvo";

// In panel order; the last two are the spam filters under their heading.
constexpr SettingCheckBox::Spec kBoxes[GeneralPage::kBoxCount] = {
    { "power save mode", kSettingPowerSave, 1 },
    { "confirm exit", "Core/ConfirmExit", 1 },
    { "kinetic scrolling", kSettingKineticScrolling, 0 },
    { "confirm close chat", "Core/ConfirmMessageWndClose", 0 },
    { "application name", "Connection/EnablePrimarySpamFilter", 0 },
    { "all other services", "Connection/EnableSpamFilter", 0 },
};
constexpr size_t kFirstSpamFilter = 4;

bool StartupShortcutExists()
{
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW(GetStartupShortcutPath(kProgramName).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

}

GeneralPage::GeneralPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    HWND parent = panel->hwnd();
    m_runAtStartup = std::make_unique<CheckBox>(parent, Phrase("run at startup").c_str());
    for (size_t i = 0; i < kBoxCount; ++i)
        m_boxes[i] = std::make_unique<SettingCheckBox>(parent, kBoxes[i]);
    m_spamExplanation = std::make_unique<StaticLabel>(parent, Phrase("block messages from users not in your contact list on:").c_str());

    panel->AddRow(m_runAtStartup->hwnd());
    panel->AddGap();
    for (size_t i = 0; i < kFirstSpamFilter; ++i) {
        panel->AddRow(m_boxes[i]->hwnd());
        panel->AddGap();
    }
    panel->AddGap(2);
    panel->AddHeading(Phrase("spam filter").c_str());
    panel->AddGap();
    panel->AddRow(m_spamExplanation->hwnd(), 2);
    for (size_t i = kFirstSpamFilter; i < kBoxCount; ++i)
        panel->AddRow(m_boxes[i]->hwnd());
    panel->AddGap();
    FinishPanel();
    Fill();
}

void GeneralPage::Fill()
{
    m_runAtStartup->SetChecked(StartupShortcutExists());
    for (auto& box : m_boxes)
        box->Load();
}

int GeneralPage::Validate()
{
    for (size_t i = kFirstSpamFilter; i < kBoxCount; ++i) {
        if (m_boxes[i]->DiffersFromStored())
            return 0;
    }
    return 1;
}

void GeneralPage::Apply()
{
    if (m_runAtStartup->IsChecked()) {
        // The box shows what is there when the page opens next; the user hears why it changed.
        if (!CreateStartupShortcut(kProgramName)) {
            m_runAtStartup->SetChecked(false);
            MessageBoxW(host->hwnd(), Phrase("startup shortcut not written").c_str(), Phrase("application name").c_str(),
                        MB_OK | MB_ICONEXCLAMATION);
        }
    } else
        DeleteStartupShortcut(kProgramName);
    for (auto& box : m_boxes)
        box->Store();
}
