#include "GroupItem.h"

#include "GroupPropertiesDialog.h"

#include <toolkit/FontCache.h>
#include <toolkit/IconHandle.h>
#include <toolkit/ListControl.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/SelectedObject.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

namespace {

GroupData ReadGroup(GroupHandle group)
{
    GroupData data = GroupDataOf(group);
    return data;
}

int TextWidth(HDC dc, Font* font, const WideString& text)
{
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    RECT measured {};
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return measured.right - measured.left;
}

}

GroupItem::GroupItem(ListControl* owner, GroupHandle group)
    : m_owner(owner)
    , m_group(OwnedGroup::Share(group))
{
}

int GroupItem::Height()
{
    return 3 * GetSmallLineHeight() + 2;
}

void GroupItem::DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawSelection(dc, row, selected, listFocused, index);
}

WideString GroupItem::DetailText() const
{
    int32_t unread = QV_GetUnreadMessageCount(m_group.Get(), 1);
    if (unread > 0)
        return UnreadMessagesText(unread);
    GroupData data = ReadGroup(m_group.Get());
    if (data.description && *data.description)
        return Utf8ToWide(data.description);
    return Phrase("group chat (heading)");
}

WideString GroupItem::MembersText() const
{
    GroupData data = ReadGroup(m_group.Get());
    return data.memberCount == 1 ? Phrase("1 member") : PhraseWithCount("x members", data.memberCount);
}

void GroupItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    GroupData data = ReadGroup(m_group.Get());
    int line = GetSmallLineHeight();
    int height = row.bottom - row.top;
    int previousMode = SetBkMode(dc, TRANSPARENT);
    int32_t unread = QV_GetUnreadMessageCount(m_group.Get(), 1);

    RECT text { row.left + height, row.top + 1, row.right - line / 2, row.top + 1 + line };
    RECT name = text;
    if (data.userFlags & kGroupFlagMuted) {
        WideString muted = Phrase("muted");
        DrawItemLine(dc, GetSmallFont(), theme.ContactStatusText, text, muted.c_str(), DT_RIGHT);
        name.right -= TextWidth(dc, GetSmallFont(), muted);
    }
    DrawItemLine(dc, GetSmallBoldFont(), theme.ContactNameText, name, Utf8ToWide(data.name ? data.name : "").c_str());
    OffsetRect(&text, 0, line);
    DrawItemLine(dc, GetSmallFont(), theme.ContactNameText, text, DetailText().c_str());
    OffsetRect(&text, 0, line);
    DrawItemLine(dc, GetSmallFont(), theme.ContactNameText, text, MembersText().c_str());

    int size = IconSizeForHeight(height - 2);
    IconHandle icon;
    if (unread == 0) {
        int32_t loaded = size;
        icon.Adopt(QV_GetGroupIcon(m_group.Get(), &loaded));
        size = loaded > 0 ? loaded : size;
    } else {
        icon.Load(GetModuleHandleW(nullptr), u"MESSAGE_UNREAD", size);
    }
    if (icon)
        DrawIconEx(dc, row.left + (height - size) / 2, row.top + (height - size) / 2, icon.Get(), size, size, 0,
                   nullptr, DI_NORMAL);
    SetBkMode(dc, previousMode);
}

void GroupItem::Activate()
{
    QV_CallFunction(kFunctionChatGroup, m_group.Get());
}

void GroupItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}

void GroupItem::ContextMenu(POINT screen)
{
    GroupData data = ReadGroup(m_group.Get());
    bool muted = (data.userFlags & kGroupFlagMuted) != 0;
    ServiceData service = ServiceDataOf(data.service);
    bool canLeave = data.service && service.state != kPresenceOffline
        && QV_GetFunctionProcAddress(ServiceFunctionName(kServiceLeaveGroup, data.service).c_str(), nullptr, nullptr);

    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    auto append = [&](UINT flags, UINT command, const char* key) {
        WideString text = Phrase(key);
        AppendMenuW(menu, MF_STRING | flags, command, text.c_str());
    };
    append(0, Chat, "group chat (action)");
    append(0, muted ? Unmute : Mute, muted ? "unmute group" : "mute group");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append(canLeave ? 0 : MF_GRAYED, Leave, "leave group");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append(0, Properties, "properties");
    HWND owner = m_owner ? m_owner->hwnd() : nullptr;
    auto command = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner, nullptr));
    DestroyMenu(menu);
    Execute(command);
}

void GroupItem::Execute(UINT command)
{
    switch (command) {
    case Chat:
        Activate();
        break;
    case Mute:
    case Unmute: {
        GroupData flags = ReadGroup(m_group.Get());
        flags.mask = kGroupMaskUserFlags;
        if (command == Mute)
            flags.userFlags |= kGroupFlagMuted;
        else
            flags.userFlags &= ~kGroupFlagMuted;
        QV_SetGroupData(m_group.Get(), &flags);
        break;
    }
    case Leave: {
        GroupData data = ReadGroup(m_group.Get());
        if (data.service)
            QV_CallFunction(ServiceFunctionName(kServiceLeaveGroup, data.service).c_str(), m_group.Get());
        break;
    }
    case Properties: {
        auto* dialog = new GroupPropertiesDialog(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)));
        dialog->SetGroup(m_group.Get());
        dialog->Show();
        break;
    }
    default:
        break;
    }
}
