// One group's properties in tabs: its details (avatar, name, description, id) and its members on
// the map. The dialog follows
// the group, so a rename or a new avatar shows without reopening it, and asks the server for a
// newer avatar of a group of the user's own service.
#pragma once

#include "contacts/GroupPageHost.h"

#include <toolkit/TabbedForm.h>

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>

class GroupPropertiesDialog : public TabbedForm, public GroupPageHost {
public:
    explicit GroupPropertiesDialog(HWND owner);

    void OnInit() override;
    // Shows the group (a duplicate is kept) and follows its changes.
    void SetGroup(GroupHandle group);
    // Reads the group again: the title is its name, and every page fills itself anew.
    void Refresh();

    TabbedForm& Form() override { return *this; }
    GroupHandle Group() const override { return m_group.Get(); }

private:
    void RequestAvatar();

    OwnedGroup m_group;
    OwnedSubscription m_subscription;
};
