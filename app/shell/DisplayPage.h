// The settings window's "display" tab: the contact-list and chat layout options, the tray icon,
// and the sizes of tabs, contact-list rows and fonts. A font size takes effect at once.
#pragma once

#include "SettingCheckBox.h"

#include <toolkit/RadioButton.h>
#include <toolkit/ScrollPanelPage.h>

#include <cstdint>
#include <memory>

class DisplayPage : public ScrollPanelPage {
public:
    // Three options "small", "medium" and "large" that stand for 0, 1 and 2.
    struct SizeChoice {
        std::unique_ptr<RadioButton> buttons[3];

        // 1 checks "medium", 2 "large", any other value "small".
        void Select(int32_t value);
        int32_t Value() const;
        bool Owns(HWND control) const;
    };
    enum Box : size_t { TabPerGroup, TabbedChat, ShowTrayIcon, ShowSmilies, GroupTraffic, ShowThumbnails, HideStatusBar, BoxCount };

    explicit DisplayPage(TabbedForm* host);

    void Fill() override;
    void Apply() override;
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;
    const char* GetTitleKey() override { return "display"; }

    SettingCheckBox& Check(Box box) { return *m_boxes[box]; }
    SizeChoice& TabSize() { return m_tabSize; }
    SizeChoice& ListSize() { return m_listSize; }
    SizeChoice& FontSize() { return m_fontSize; }

private:
    void AddSizeChoice(SizeChoice& choice, const char* heading);

    std::unique_ptr<SettingCheckBox> m_boxes[BoxCount];
    SizeChoice m_tabSize;
    SizeChoice m_listSize;
    SizeChoice m_fontSize;
    // As Fill read them, so that Apply can tell what changed.
    int32_t m_storedTabSize { 1 };
    int32_t m_storedListSize { 1 };
};
