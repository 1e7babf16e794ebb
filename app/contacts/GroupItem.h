// The one row of a group chat's own section: the group's picture (or the unread-message icon),
// its name, its description or unread count, and its number of members. A double tap opens the
// group's chat; its menu mutes, leaves or shows the group.
#pragma once

#include <toolkit/ListItem.h>

#include <api/OwnedHandle.h>
#include <api/Types.h>
#include <common/TextConversion.h>

class ListControl;

class GroupItem : public ListItem {
public:
    GroupItem(ListControl* owner, GroupHandle group);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    // The second and third lines: what the group is about or its unread count, and its size.
    WideString DetailText() const;
    WideString MembersText() const;

    // Commands of the row's menu.
    enum Command : UINT { Chat = 1, Properties = 2, Leave = 3, Mute = 4, Unmute = 5 };
    // Carries out a command of the row's menu.
    void Execute(UINT command);

private:
    ListControl* m_owner { nullptr };
    OwnedGroup m_group;
};
