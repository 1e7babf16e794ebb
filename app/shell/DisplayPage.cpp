#include "DisplayPage.h"

#include <language/Phrase.h>
#include "TrayIcon.h"

#include "chat/ChatModule.h"
#include "chat/RichText.h"
#include "contacts/ContactList.h"
#include "contacts/ContactTabStrip.h"

#include <api/Events.h>
#include <api/Names.h>
#include <api/Settings.h>
#include <toolkit/FontCache.h>

namespace {

constexpr const char* kSettingFontSize = "Core/Display/Font/Size";
constexpr const char* kSettingTabbedChat = "Display/TabbedChat";
constexpr const char* kSettingHideStatusBar = "Display/HideStatusBar";

constexpr SettingCheckBox::Spec kBoxes[DisplayPage::BoxCount] = {
    { "one tab per group", kSettingTabPerGroup, 0 },
    { "tabbed chat", kSettingTabbedChat, 0 },
    { "trayicon", "Core/TrayIcon/Show", 1 },
    { "show smilies", kSettingShowSmilies, 1 },
    { "group join/leave alerts", kSettingGroupTraffic, 0 },
    { "show image thumbnails", "Core/Messages/ShowThumbnails", 1 },
    { "hide status bar", kSettingHideStatusBar, 0 },
};

constexpr const char* kSizeLabels[3] = { "small", "medium", "large" };

}

void DisplayPage::SizeChoice::Select(int32_t value)
{
    int32_t index = value == 1 || value == 2 ? value : 0;
    buttons[index]->SetChecked(true);
}

int32_t DisplayPage::SizeChoice::Value() const
{
    for (int32_t i = 0; i < 3; ++i) {
        if (buttons[i]->IsChecked())
            return i;
    }
    return 0;
}

bool DisplayPage::SizeChoice::Owns(HWND control) const
{
    for (const auto& button : buttons) {
        if (button->hwnd() == control)
            return true;
    }
    return false;
}

DisplayPage::DisplayPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    for (size_t i = 0; i < BoxCount; ++i) {
        m_boxes[i] = std::make_unique<SettingCheckBox>(panel->hwnd(), kBoxes[i]);
        panel->AddRow(m_boxes[i]->hwnd());
        panel->AddGap(i + 1 == BoxCount ? 3 : 1);
    }
    AddSizeChoice(m_tabSize, "tab size");
    panel->AddGap(3);
    AddSizeChoice(m_listSize, "contact list");
    panel->AddGap(3);
    AddSizeChoice(m_fontSize, "font size");
    FinishPanel();
    Fill();
}

void DisplayPage::AddSizeChoice(SizeChoice& choice, const char* heading)
{
    panel->AddHeading(Phrase(heading).c_str());
    panel->AddGap();
    RadioButton* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        choice.buttons[i] = std::make_unique<RadioButton>(panel->hwnd(), Phrase(kSizeLabels[i]).c_str(), previous);
        previous = choice.buttons[i].get();
        panel->AddRow(previous->hwnd());
    }
}

void DisplayPage::Fill()
{
    for (auto& box : m_boxes)
        box->Load();
    m_storedTabSize = QV_GetSettingLong(kSettingTabSize, 1);
    m_tabSize.Select(m_storedTabSize);
    m_storedListSize = QV_GetSettingLong(kSettingListSize, 1);
    m_listSize.Select(m_storedListSize);
    m_fontSize.Select(QV_GetSettingLong(kSettingFontSize, 0));
}

void DisplayPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    // The fonts change before the user confirms, so every screen shows the new size at once.
    if (code != BN_CLICKED || !m_fontSize.Owns(control))
        return;
    QV_SetSettingLong(kSettingFontSize, m_fontSize.Value());
    ResetFonts();
    QV_EventRaise(kEventGuiRefresh, nullptr);
}

void DisplayPage::Apply()
{
    int32_t keptListSize = m_storedListSize == 1 || m_storedListSize == 2 ? m_storedListSize : 0;
    bool rebuildContactList = m_boxes[TabPerGroup]->DiffersFromStored() || m_listSize.Value() != keptListSize;
    bool refresh = false;

    // The chats open the other way close before the new mode is stored.
    if (m_boxes[TabbedChat]->DiffersFromStored()) {
        if (ChatModule* chats = Components().chatModule)
            chats->SetTabbedChat(m_boxes[TabbedChat]->IsChecked());
    }
    for (Box box : { GroupTraffic, TabbedChat, TabPerGroup, ShowTrayIcon, ShowSmilies, ShowThumbnails })
        m_boxes[box]->Store();

    if (m_tabSize.Value() != m_storedTabSize) {
        QV_SetSettingLong(kSettingTabSize, m_tabSize.Value());
        refresh = true;
    }
    QV_SetSettingLong(kSettingListSize, m_listSize.Value());
    QV_SetSettingLong(kSettingFontSize, m_fontSize.Value());

    if (m_boxes[HideStatusBar]->DiffersFromStored())
        refresh = true;
    m_boxes[HideStatusBar]->Store();

    if (TrayIcon* tray = Components().trayIcon) {
        if (m_boxes[ShowTrayIcon]->IsChecked())
            tray->Show();
        else
            tray->Remove();
    }
    if (rebuildContactList) {
        // The home page: a group's page would keep its old rows.
        if (ContactList* list = Components().contactList; list && list->TabStrip())
            list->TabStrip()->RebuildOnFirstTab();
    }
    if (refresh)
        QV_EventRaise(kEventGuiRefresh, nullptr);
}
