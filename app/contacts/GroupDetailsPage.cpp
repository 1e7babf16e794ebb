#include "contacts/GroupDetailsPage.h"

#include <api/Api.h>
#include <common/Image.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <string>

namespace {

constexpr DWORD kValueStyle = ES_READONLY | ES_AUTOHSCROLL;
constexpr int32_t kGroupIconSize = 44;

}

GroupDetailsPage::GroupDetailsPage(GroupPageHost& dialog)
    : SettingsPage(&dialog.Form())
    , m_dialog(dialog)
{
    TabbedForm& form = dialog.Form();
    m_panel = std::make_unique<ScrollPanel>(form.hwnd(), nullptr);
    form.PageLayout().Place(m_panel->hwnd(), form.PageArea());
    HWND panel = m_panel->hwnd();
    m_avatar = std::make_unique<ImageControl>(panel, nullptr);
    m_nameLabel = std::make_unique<ScrollingLabel>(panel, Phrase("group name").c_str(), true);
    m_nameText = std::make_unique<EditControl>(panel, kValueStyle, nullptr, false);
    m_descriptionLabel = std::make_unique<ScrollingLabel>(panel, Phrase("description").c_str(), true);
    m_descriptionText = std::make_unique<EditControl>(panel, kValueStyle, nullptr, false);
    m_idLabel = std::make_unique<ScrollingLabel>(panel, Phrase("group id").c_str(), true);
    m_idText = std::make_unique<EditControl>(panel, kValueStyle, nullptr, false);
    ShowWindow(panel, SW_HIDE);
    form.PageLayout().Layout(true);
    Layout();
    Fill();
}

void GroupDetailsPage::Show()
{
    m_panel->Show();
    SettingsPage::Show();
}

void GroupDetailsPage::Hide()
{
    ShowWindow(m_panel->hwnd(), SW_HIDE);
}

void GroupDetailsPage::Layout()
{
    m_panel->ResetRows();
    m_panel->AddRowsFor(m_avatar->hwnd(), m_avatar->GetPreferredHeight());
    m_panel->AddGap(3);
    const std::pair<Window*, Window*> pairs[] = { { m_nameLabel.get(), m_nameText.get() },
                                                  { m_descriptionLabel.get(), m_descriptionText.get() },
                                                  { m_idLabel.get(), m_idText.get() } };
    for (const auto& [caption, value] : pairs) {
        m_panel->AddRow(caption->hwnd());
        m_panel->AddGap(3);
        m_panel->AddRow(value->hwnd());
        m_panel->AddGap(3);
    }
    m_panel->EnableSip();
}

bool GroupDetailsPage::ShowAvatarFile(GroupHandle group, const ServiceHandle service)
{
    if (!IsImagingAvailable() || !QV_GetSettingLong(kSettingShowAvatars, 1) || !service)
        return false;
    OwnedService primary(QV_GetPrimaryService());
    if (service != primary.Get())
        return false;
    ServiceData record = ServiceDataOf(service);
    const std::string id = "group" + std::to_string(QV_GetGroupID(group));
    char path[MAX_PATH] = {};
    QV_GetAvatarPath(record.key, id.c_str(), path, sizeof path);
    const MappedFile file(Utf8ToWide(path).c_str());
    if (file.Size() == 0)
        return false;
    m_avatar->SetImageData(file.View(), file.Size());
    return m_avatar->GetImage() != nullptr;
}

void GroupDetailsPage::Fill()
{
    const int before = m_avatar->GetPreferredHeight();
    if (GroupHandle group = m_dialog.Group()) {
        GroupData data {};
        data.size = sizeof data;
        data.mask = kGroupMaskName | kGroupMaskDescription | kGroupMaskService;
        QV_GetGroupData(group, &data);
        SetWindowTextW(m_nameText->hwnd(), Utf8ToWide(data.name ? data.name : "").c_str());
        SetWindowTextW(m_descriptionText->hwnd(), Utf8ToWide(data.description ? data.description : "").c_str());
        SetWindowTextW(m_idText->hwnd(), Utf8ToWide(std::to_string(QV_GetGroupID(group)).c_str()).c_str());
        if (!ShowAvatarFile(group, data.service)) {
            int32_t size = kGroupIconSize;
            HICON icon = QV_GetGroupIcon(group, &size);
            m_avatar->SetIcon(icon, size);
        }
    }
    if (m_avatar->GetPreferredHeight() != before)
        Layout();
}
