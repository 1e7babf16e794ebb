// The settings window's "general" tab: starting with the phone, power saving, the exit and
// close-chat questions, kinetic scrolling and the two spam filters.
#pragma once

#include "SettingCheckBox.h"

#include <toolkit/ScrollPanelPage.h>
#include <toolkit/StaticLabel.h>

#include <memory>

class GeneralPage : public ScrollPanelPage {
public:
    explicit GeneralPage(TabbedForm* host);

    void Fill() override;
    // 0 when a spam filter changed: the filters take effect after a restart.
    int Validate() override;
    void Apply() override;
    const char* GetTitleKey() override { return "general"; }

    CheckBox& RunAtStartup() { return *m_runAtStartup; }
    // In the order of the panel: power save, confirm exit, kinetic scrolling, confirm close chat,
    // then the primary and the other services' spam filters.
    SettingCheckBox& Box(size_t index) { return *m_boxes[index]; }
    static constexpr size_t kBoxCount = 6;

private:
    std::unique_ptr<CheckBox> m_runAtStartup;
    std::unique_ptr<SettingCheckBox> m_boxes[kBoxCount];
    std::unique_ptr<StaticLabel> m_spamExplanation;
};
