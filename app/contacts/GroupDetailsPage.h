// The "general" page of a group's properties: its avatar (or icon), name, description and id.
#pragma once

#include "contacts/GroupPageHost.h"

#include <toolkit/EditControl.h>
#include <toolkit/ImageControl.h>
#include <toolkit/ScrollPanel.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/SettingsPage.h>

#include <memory>

class GroupDetailsPage : public SettingsPage {
public:
    explicit GroupDetailsPage(GroupPageHost& dialog);

    void Show() override;
    void Hide() override;
    void Fill() override;
    void Layout() override;
    const char* GetTitleKey() override { return "general"; }
    const char* GetHeadingKey() override { return "group details"; }

    ImageControl& avatar() const { return *m_avatar; }
    HWND nameText() const { return m_nameText->hwnd(); }
    HWND descriptionText() const { return m_descriptionText->hwnd(); }
    HWND idText() const { return m_idText->hwnd(); }

private:
    // Shows the stored avatar file of a group of the native service; false when there is none.
    bool ShowAvatarFile(GroupHandle group, const ServiceHandle service);

    GroupPageHost& m_dialog;
    std::unique_ptr<ScrollPanel> m_panel;
    std::unique_ptr<ImageControl> m_avatar;
    std::unique_ptr<ScrollingLabel> m_nameLabel;
    std::unique_ptr<EditControl> m_nameText;
    std::unique_ptr<ScrollingLabel> m_descriptionLabel;
    std::unique_ptr<EditControl> m_descriptionText;
    std::unique_ptr<ScrollingLabel> m_idLabel;
    std::unique_ptr<EditControl> m_idText;
};
