#include "GroupPropertiesDialog.h"

#include "GroupDetailsPage.h"
#include "GroupMembersPage.h"

#include <api/Api.h>
#include <api/Connection.h>
#include <common/Image.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/DialogMenuBar.h>
#include <toolkit/ImageControl.h>

GroupPropertiesDialog::GroupPropertiesDialog(HWND owner)
    : TabbedForm(u"", owner)
{
    SharedHandle<SettingsPage> details;
    SharedHandle<SettingsPage>::Create(details, new GroupDetailsPage(*this));
    AddPage(details);
    SharedHandle<SettingsPage> members;
    SharedHandle<SettingsPage>::Create(members, new GroupMembersPage(*this));
    AddPage(members);
    const std::u16string title = Phrase("group properties");
    SetHeading(title);
    SetWindowTextW(hwnd(), title.c_str());
}

GroupPropertiesDialog::~GroupPropertiesDialog()
{
    if (m_subscription)
        QV_GroupUnsubscribe(m_subscription);
    if (m_group)
        QV_ReleaseGroup(m_group);
}

void GroupPropertiesDialog::OnInit()
{
    menuBar = ::InitDialogMenuBar(hwnd(), kOkMenuBarResource);
}

void GroupPropertiesDialog::SetGroup(GroupHandle group)
{
    if (m_subscription)
        QV_GroupUnsubscribe(m_subscription);
    m_subscription = nullptr;
    if (m_group)
        QV_ReleaseGroup(m_group);
    m_group = group ? QV_DuplicateGroupHandle(group) : nullptr;
    if (m_group)
        m_subscription = QV_GroupSubscribe(&GroupPropertiesDialog::OnGroupChanged, m_group, this);
    Refresh();
    RequestAvatar();
}

intptr_t GroupPropertiesDialog::OnGroupChanged(void* context, void*)
{
    static_cast<GroupPropertiesDialog*>(context)->Refresh();
    return 0;
}

void GroupPropertiesDialog::Refresh()
{
    if (m_group) {
        GroupData data = GroupDataOf(m_group);
        SetWindowTextW(hwnd(), Utf8ToWide(data.name ? data.name : "").c_str());
    }
    for (const SharedHandle<SettingsPage>& page : Pages())
        page->Fill();
}

// A newer avatar of a group of the user's own service, when pictures are shown at all; the stored
// one's checksum lets the server answer only with a change.
void GroupPropertiesDialog::RequestAvatar()
{
    if (!m_group)
        return;
    GroupData data = GroupDataOf(m_group);
    RequestNewerAvatar(data.service, data.avatarCached != 0, QV_GetGroupID(m_group), true);
}
