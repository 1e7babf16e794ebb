// The settings window's "regional" tab: the language of the phrases, among the language files
// beside the program, and metric or imperial units. A new language takes effect after a restart.
#pragma once

#include <toolkit/CheckBox.h>
#include <toolkit/ComboBox.h>
#include <toolkit/ScrollPanelPage.h>

#include <cstdint>
#include <memory>
#include <vector>

class RegionalPage : public ScrollPanelPage {
public:
    explicit RegionalPage(TabbedForm* host);

    void Fill() override;
    // 0 when another language was chosen.
    int Validate() override;
    void Apply() override;
    const char* GetTitleKey() override { return "regional"; }

    ComboBox& LanguageList() { return *m_languageList; }
    CheckBox& MetricUnits() { return *m_metricUnits; }
    // The LANGID of each entry of the list, in its order; 0 is the default language.
    const std::vector<int32_t>& Languages() const { return m_languages; }

private:
    void BuildLanguageList();
    // The chosen entry's LANGID; with none chosen, the stored one (nothing changes).
    int32_t ChosenLanguage() const;

    std::vector<int32_t> m_languages;
    std::unique_ptr<ComboBox> m_languageList;
    std::unique_ptr<CheckBox> m_metricUnits;
};
