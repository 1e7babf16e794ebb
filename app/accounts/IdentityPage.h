// The first page of a signed-in service: the nickname and status message others see, the
// autotext keys other modules offer for the status, a new avatar for a premium account, and the
// services, signed in, to which they are applied (by default only the page's own).
#pragma once

#include <api/Connection.h>
#include <api/OwnedHandle.h>
#include <api/Types.h>
#include <toolkit/ComboBox.h>
#include <toolkit/EditControl.h>
#include <toolkit/ListControl.h>
#include <toolkit/PictureControl.h>
#include <toolkit/ScrollPanelPage.h>
#include <toolkit/ScrollingLabel.h>
#include <toolkit/StaticLabel.h>

#include <memory>

class IdentityPage : public ScrollPanelPage {
public:
    IdentityPage(TabbedForm* host, ServiceHandle service);
    ~IdentityPage() override;

    void Apply() override;
    void Fill() override;
    void Layout() override;
    const char* GetTitleKey() override { return "identity"; }
    const char* GetHeadingKey() override { return "nickname and status"; }
    void OnCommand(HWND window, WORD id, HWND control, WORD code) override;

    EditControl& NicknameEdit() { return *m_nicknameEdit; }
    EditControl& StatusEdit() { return *m_statusEdit; }
    ListControl& ServiceList() { return *m_serviceList; }
    StaticLabel& ApplyLabel() { return *m_applyLabel; }
    // Hidden and empty unless some module offers autotext keys.
    ComboBox& AutotextChooser() { return *m_autotextChooser; }
    // Null unless the account is premium and the service takes avatars.
    PictureControl* AvatarPicture() { return m_avatarPicture.get(); }

private:
    OwnedService m_service;
    std::unique_ptr<PictureControl> m_avatarPicture;
    std::unique_ptr<ScrollingLabel> m_nicknameLabel;
    std::unique_ptr<EditControl> m_nicknameEdit;
    std::unique_ptr<ScrollingLabel> m_statusLabel;
    std::unique_ptr<EditControl> m_statusEdit;
    std::unique_ptr<StaticLabel> m_applyLabel;
    std::unique_ptr<ListControl> m_serviceList;
    std::unique_ptr<ComboBox> m_autotextChooser;
    AutotextFields m_autotext {};

    void InsertAutotext(int entry);
};
