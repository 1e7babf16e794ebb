#include "GroupItem.h"

#include "ContactItem.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>


namespace {

constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS;
constexpr uint32_t kGroupMuted = 0x1;

void DrawLine(HDC dc, Font* font, COLORREF colour, RECT rect, const WideString& text, UINT extra = 0)
{
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), -1, &rect, kLineFormat | extra);
}

int TextWidth(HDC dc, Font* font, const WideString& text)
{
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    RECT measured {};
    DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return measured.right - measured.left;
}

}

GroupItem::GroupItem(GroupHandle group)
    : m_group(QV_DuplicateGroupHandle(group))
{
}

GroupItem::~GroupItem()
{
    QV_ReleaseGroup(m_group);
}

int GroupItem::Height()
{
    return 3 * GetSmallLineHeight() + 2;
}

void GroupItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    GroupData data {};
    data.size = sizeof data;
    QV_GetGroupData(m_group, &data);
    int line = GetSmallLineHeight();
    int previousMode = SetBkMode(dc, TRANSPARENT);
    RECT first { row.left + line / 2, row.top + 1, row.right - line / 2, row.top + 1 + line };
    if (data.userFlags & kGroupMuted) {
        WideString muted = Utf8ToWide(QV_GetPhrase("muted"));
        DrawLine(dc, GetSmallFont(), theme.DimText, first, muted, DT_RIGHT);
        first.right -= TextWidth(dc, GetSmallFont(), muted) + line / 2;
    }
    DrawLine(dc, GetSmallBoldFont(), theme.Text, first, Utf8ToWide(data.name ? data.name : ""));

    int32_t unread = QV_GetUnreadMessageCount(m_group, 1);
    WideString second;
    if (unread == 1) {
        second = Utf8ToWide(QV_GetPhrase("new message"));
    } else if (unread > 1) {
        second = PhraseWithCount("x new messages", unread);
    } else if (data.description && *data.description) {
        second = Utf8ToWide(data.description);
    } else {
        second = Utf8ToWide(QV_GetPhrase("group chat (heading)"));
    }
    RECT next = first;
    next.right = row.right - line / 2;
    OffsetRect(&next, 0, line);
    DrawLine(dc, GetSmallFont(), theme.DimText, next, second);
    SetTextColor(dc, theme.Text);
    SetBkMode(dc, previousMode);
}

void GroupItem::Activate()
{
    QV_CallFunction("Messaging/Chat/Group", m_group);
}

void GroupItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}
