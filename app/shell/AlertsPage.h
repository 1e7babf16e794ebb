// The settings window's "alerts" tab: how new private and group messages are announced (voice
// clips and other messages apart), the user's own alert sound and the length of a vibration.
#pragma once

#include <toolkit/ChoiceItem.h>
#include <toolkit/EditControl.h>
#include <toolkit/PushButton.h>
#include <toolkit/RadioButton.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/SectionedListControl.h>

#include <common/TextConversion.h>

#include <memory>

class AlertsPage : public ScrollPanelPage {
public:
    enum Row : size_t { PrivateVoice, PrivateOther, GroupVoice, GroupOther, RowCount };

    explicit AlertsPage(TabbedForm* host);

    void Fill() override;
    void Apply() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "alerts"; }

    ChoiceItem& Choice(Row row) { return *m_rows[row]; }
    const WideString& SoundFile() const { return m_soundFile; }
    HWND SoundFileField() const { return m_soundFileField->hwnd(); }
    PushButton& PlayButton() { return *m_playButton; }
    PushButton& LoadButton() { return *m_loadButton; }
    PushButton& DefaultButton() { return *m_defaultButton; }
    // Long, normal and short, in the panel's order.
    RadioButton& Vibration(size_t index) { return *m_vibrations[index]; }
    SectionedListControl& List() { return *m_list; }

private:
    void BuildList();
    void ShowSoundFile();
    void LoadSound();
    void PlaySoundFile();
    void UseBuiltInSound();

    WideString m_soundFile;
    std::unique_ptr<PushButton> m_defaultButton;
    std::unique_ptr<PushButton> m_playButton;
    std::unique_ptr<PushButton> m_loadButton;
    std::unique_ptr<EditControl> m_soundFileField;
    std::unique_ptr<RadioButton> m_vibrations[3];
    std::unique_ptr<SectionedListControl> m_list;
    ChoiceItem* m_rows[RowCount] {}; // held by the list's sections
};
