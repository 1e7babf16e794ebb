#include "ContactItem.h"

#include "ContactOrder.h"

#include <toolkit/FontCache.h>
#include <toolkit/ListControl.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/KeypadMatch.h>
#include <common/SelectedObject.h>


namespace {

constexpr int kLeastHeight = 22;
constexpr UINT kLineFormat = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS;

WideString Phrase(const char* key)
{
    return Utf8ToWide(QV_GetPhrase(key));
}

void ReadContact(ContactHandle contact, ContactData& data)
{
    data = ContactData {};
    data.size = sizeof data;
    QV_GetContactData(contact, &data);
}

}

WideString PhraseWithCount(const char* key, int count)
{
    std::string text = QV_GetPhrase(key);
    size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return Utf8StringToWide(text);
}

int ContactRowLines(int32_t sizeSetting)
{
    switch (sizeSetting) {
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

ContactItem::ContactItem(ListControl* owner, ContactHandle contact, int32_t memberValue, int lineCount, bool groupChat)
    : m_owner(owner)
    , m_contact(QV_DuplicateContactHandle(contact))
    , m_memberValue(memberValue)
    , m_lineCount(lineCount)
    , m_groupChat(groupChat)
{
    ReadContact(m_contact, m_data);
    m_subscription = QV_ContactSubscribe(&ContactItem::OnContactChanged, m_contact, this);
}

ContactItem::~ContactItem()
{
    if (m_subscription)
        QV_EventUnsubscribe(m_subscription);
    QV_ReleaseContact(m_contact);
}

intptr_t ContactItem::OnContactChanged(void* context, void*)
{
    auto* self = static_cast<ContactItem*>(context);
    ReadContact(self->m_contact, self->m_data);
    if (self->m_owner)
        self->m_owner->Refresh();
    return 0;
}

WideString ContactItem::DisplayName() const
{
    return Utf8StringToWide(std::string(SortName(m_data.customNickname, m_data.nickname)));
}

bool ContactItem::IsGreyed() const
{
    return m_data.onlineStatus == 0 || (m_memberValue & (kMemberRequestPending | kMemberRequestPendingOther)) != 0;
}

bool ContactItem::MatchesFilter(const WCHAR* filter)
{
    WideString name = DisplayName();
    return KeypadMatch(filter, name.c_str());
}

int ContactItem::Height()
{
    int height = m_lineCount * GetSmallLineHeight() + 3;
    return height < kLeastHeight ? kLeastHeight : height;
}

void ContactItem::DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawSeparatedItemBackground(dc, row, selected, listFocused, index);
}

WideString ContactItem::StatusText() const
{
    int32_t unread = QV_GetUnreadMessageCount(m_contact, 0);
    if (unread == 1)
        return Phrase("new message");
    if (unread > 1) {
        return PhraseWithCount("x new messages", unread);
    }
    if (m_memberValue & (kMemberRequestPending | kMemberRequestPendingOther))
        return Phrase("awaiting acceptance");
    if (m_data.statusMessage && *m_data.statusMessage)
        return Utf8ToWide(m_data.statusMessage);
    switch (m_data.onlineStatus) {
    case 0:
        return Phrase("offline");
    case 2:
        return Phrase("away");
    case 5:
        return Phrase("busy");
    case 100:
        return Phrase("unknown");
    default:
        return Phrase("online");
    }
}

void ContactItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    int line = GetSmallLineHeight();
    RECT area = row;
    area.bottom -= 1;
    int height = area.bottom - area.top;
    int previousMode = SetBkMode(dc, TRANSPARENT);
    RECT text { area.left + line / 2, area.top, area.right - line / 2, area.top + line };
    if (m_lineCount == 1)
        OffsetRect(&text, 0, (height - line) / 2);
    int badges = theme.DrawContactBadges(dc, text, &m_data, m_groupChat ? &m_memberValue : nullptr);
    RECT name = text;
    name.right -= badges;
    {
        Font* bold = GetSmallBoldFont();
        SelectedObject font(dc, bold ? bold->Handle() : nullptr);
        SetTextColor(dc, IsGreyed() ? theme.DimText : theme.Text);
        WideString shown = DisplayName();
        DrawTextW(dc, shown.c_str(), -1, &name, kLineFormat);
    }
    if (m_lineCount > 1) {
        OffsetRect(&text, 0, line);
        Font* small = GetSmallFont();
        SelectedObject font(dc, small ? small->Handle() : nullptr);
        SetTextColor(dc, theme.DimText);
        WideString status = StatusText();
        DrawTextW(dc, status.c_str(), -1, &text, kLineFormat);
    }
    SetTextColor(dc, theme.Text);
    SetBkMode(dc, previousMode);
}

void ContactItem::Activate()
{
    QV_CallFunction("Messaging/Chat/Contact", m_contact);
}

void ContactItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}
