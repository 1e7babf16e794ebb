#include "RegionalPage.h"

#include <language/Phrase.h>

#include <api/Names.h>
#include <api/Settings.h>
#include <language/LanguageManager.h>
#include <language/ProgramFolder.h>
#include <toolkit/FontCache.h>

namespace {


}

RegionalPage::RegionalPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    HWND parent = panel->hwnd();
    m_languageList = std::make_unique<ComboBox>(parent);
    m_metricUnits = std::make_unique<CheckBox>(parent, Phrase("metric units").c_str());
    BuildLanguageList();

    panel->AddHeading(Phrase("language").c_str());
    panel->AddGap(2);
    panel->AddRow(m_languageList->hwnd());
    panel->AddGap(5);
    panel->AddHeading(Phrase("units").c_str());
    panel->AddGap(2);
    panel->AddRow(m_metricUnits->hwnd());
    FinishPanel();
    Fill();
}

void RegionalPage::BuildLanguageList()
{
    HWND list = m_languageList->hwnd();
    m_languages.assign(1, 0);
    LanguageManager* manager = GetLanguageManager();
    WideString first = Phrase("default");
    if (manager && manager->LangName() && manager->LangName()[0])
        first += u" (" + Utf8ToWide(manager->LangName()) + u")";
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));

    // A file far smaller than the others is a stale or partial translation, not offered.
    int32_t leastCount = manager ? manager->MaxEntries() / 2 : 0;
    WideString folder = GetProgramFolder();
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + u"*.lang").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        int32_t langId = 0;
        if (!LanguageManager::ParseFileName(found.cFileName, langId))
            continue;
        LanguageFile file(WideToUtf8(folder + found.cFileName).c_str(), langId);
        if (file.Count() < leastCount)
            continue;
        WideString entry = found.cFileName;
        if (const char* name = file.Lookup("lang-name")) {
            entry = Utf8ToWide(name);
            // A name the font cannot draw would show as boxes: such a language is left out.
            if (!FontCanDisplayText(entry))
                continue;
        }
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        m_languages.push_back(langId);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

void RegionalPage::Fill()
{
    m_metricUnits->SetChecked(QV_GetSettingLong(kSettingMetricUnits, 0) != 0);
    int32_t stored = QV_GetSettingLong(kSettingLanguage, 0);
    int selection = -1;
    for (size_t i = 0; i < m_languages.size() && selection < 0; ++i) {
        if (m_languages[i] == stored)
            selection = static_cast<int>(i);
    }
    SendMessageW(m_languageList->hwnd(), CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
}

int32_t RegionalPage::ChosenLanguage() const
{
    int selection = m_languageList->GetSelection();
    if (selection < 0 || static_cast<size_t>(selection) >= m_languages.size())
        return QV_GetSettingLong(kSettingLanguage, 0);
    return m_languages[static_cast<size_t>(selection)];
}

int RegionalPage::Validate()
{
    return ChosenLanguage() == QV_GetSettingLong(kSettingLanguage, 0) ? 1 : 0;
}

void RegionalPage::Apply()
{
    QV_SetSettingLong(kSettingMetricUnits, m_metricUnits->IsChecked() ? 1 : 0);
    QV_SetSettingLong(kSettingLanguage, ChosenLanguage());
}
