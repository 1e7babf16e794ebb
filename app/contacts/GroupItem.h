// The one row of a group chat's own section: the group's name over its description, or its
// unread count; a double tap opens the group's chat.
#pragma once

#include <toolkit/ListItem.h>

#include <api/Types.h>

class GroupItem : public ListItem {
public:
    explicit GroupItem(GroupHandle group);
    ~GroupItem() override;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;

private:
    GroupHandle m_group { nullptr };
};
