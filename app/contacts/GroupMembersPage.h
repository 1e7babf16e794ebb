// The "location" page of a group's properties: the members and the user as markers on a map.
#pragma once

#include "contacts/GroupPageHost.h"
#include "map/MapView.h"

#include <toolkit/SettingsPage.h>

#include <memory>

class GroupMembersPage : public SettingsPage {
public:
    explicit GroupMembersPage(GroupPageHost& dialog);

    void Show() override;
    void Hide() override;
    void Fill() override;
    const char* GetTitleKey() override { return "location"; }
    const char* GetHeadingKey() override { return "browse members"; }

    MapView& map() const { return *m_map; }

private:
    GroupPageHost& m_dialog;
    std::unique_ptr<MapView> m_map;
};
