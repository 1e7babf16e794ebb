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
    SharedHandle<SettingsPage> details = SharedHandle<SettingsPage>::Make<GroupDetailsPage>(*this);
    AddPage(details);
    SharedHandle<SettingsPage> members = SharedHandle<SettingsPage>::Make<GroupMembersPage>(*this);
    AddPage(members);
    const std::u16string title = Phrase("group properties");
    SetHeading(title);
    SetWindowTextW(hwnd(), title.c_str());
}

void GroupPropertiesDialog::OnInit()
{
    menuBar = ::InitDialogMenuBar(hwnd(), kOkMenuBarResource);
}

void GroupPropertiesDialog::SetGroup(GroupHandle group)
{
    m_subscription.Reset();
    m_group.ResetShared(group);
    if (m_group)
        m_subscription.Reset(QV_GroupSubscribe(&CallSubscriber<GroupPropertiesDialog, &GroupPropertiesDialog::Refresh>,
                                               m_group.Get(), this));
    Refresh();
    RequestAvatar();
}

void GroupPropertiesDialog::Refresh()
{
    if (m_group) {
        GroupData data = GroupDataOf(m_group.Get());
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
    GroupData data = GroupDataOf(m_group.Get());
    RequestNewerAvatar(data.service, data.avatarCached != 0, QV_GetGroupID(m_group.Get()), true);
}
