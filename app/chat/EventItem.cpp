#include "EventItem.h"

#include "MessageItem.h"
#include "MessageView.h"
#include "contacts/ContactMenu.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

// Puts the names in place of the first occurrence of each marker. Both places are found in the
// template before anything is put in, so a name that reads like a marker stays as it is.
std::u16string FillMarkers(std::u16string_view pattern, std::u16string_view firstMarker, const std::u16string& first,
                           std::u16string_view secondMarker, const std::u16string& second)
{
    struct Place {
        size_t at;
        size_t length;
        const std::u16string* name;
    };
    auto find = [pattern](std::u16string_view marker) {
        return marker.empty() ? std::u16string_view::npos : pattern.find(marker);
    };
    Place places[2] = { { find(firstMarker), firstMarker.size(), &first },
                        { find(secondMarker), secondMarker.size(), &second } };
    if (places[1].at < places[0].at)
        std::swap(places[0], places[1]);
    std::u16string text;
    size_t from = 0;
    for (const Place& place : places) {
        if (place.at == std::u16string_view::npos)
            continue;
        text.append(pattern.substr(from, place.at - from));
        text.append(*place.name);
        from = place.at + place.length;
    }
    text.append(pattern.substr(from));
    return text;
}

// The low byte of the int32 at the start of the body; -1 when the body is empty.
int LeadingCode(const MessageData& data)
{
    if (!data.body || data.bodyLength < 1)
        return -1;
    return static_cast<const uint8_t*>(data.body)[0];
}

}

EventItem::EventItem(MessageView* view, std::u16string text, COLORREF colour)
    : m_text(std::move(text))
    , m_view(view)
    , m_colour(colour)
{
}

RECT EventItem::TextRect(const RECT& row) const
{
    const int column = m_view ? m_view->AvatarColumn() : 0;
    return RECT { row.left + MessageItem::Margin() + column + 3, row.top, row.right - MessageItem::Margin() - 3,
                  row.bottom };
}

int EventItem::Height()
{
    RECT client {};
    HWND window = m_view ? m_view->hwnd() : nullptr;
    if (window)
        GetClientRect(window, &client);
    const int width = client.right - client.left;
    if (width == m_heightWidth)
        return m_height;
    HDC dc = GetDC(window);
    if (Font* font = GetSmallFont())
        SelectObject(dc, font->Handle());
    RECT box = TextRect(RECT { 0, 0, width, 0 });
    box.bottom = box.top;
    if (!m_text.empty())
        DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &box, kTextFormat | DT_CALCRECT);
    ReleaseDC(window, dc);
    m_height = box.bottom - box.top + 2;
    m_heightWidth = width;
    return m_height;
}

void EventItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    if (Font* font = GetSmallFont())
        SelectObject(dc, font->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_colour);
    RECT box = TextRect(row);
    DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &box, kTextFormat);
}

GroupNoticeItem::GroupNoticeItem(MessageView* view, const MessageData& record, bool chatAllowed)
    : EventItem(view, {}, GetThemeManager()->CurrentTheme()->EventText)
    , m_chatAllowed(chatAllowed)
    , m_sender(OwnedContact::Share(record.sender))
    , m_group(OwnedGroup::Share(record.isGroup ? record.target : nullptr))
{
}

void GroupNoticeItem::ContextMenu(POINT screen)
{
    if (!m_sender)
        return;
    const OwnedContact me = OwnPrimaryContact();
    // The user's own action has nothing to offer about the user.
    if (me && me.Get() == m_sender.Get())
        return;
    ContactMenu contactMenu(m_sender.Get(), m_group.Get());
    contactMenu.SetShowChat(m_chatAllowed);
    contactMenu.SetShowDelete(false);
    HMENU popup = contactMenu.Build();
    if (!popup)
        return;
    HMENU menu = CreatePopupMenu();
    if (!menu) {
        DestroyMenu(popup);
        return;
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Phrase("contact").c_str());
    HWND owner = View() ? View()->hwnd() : nullptr;
    const UINT choice
        = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner, nullptr));
    DestroyMenu(menu);
    if (choice)
        contactMenu.Execute(choice);
}

AdminEventItem::AdminEventItem(MessageView* view, const MessageData& record)
    : GroupNoticeItem(view, record, record.isGroup != 0)
{
    // Another client may send less than the whole record: nothing past the body is read.
    constexpr int32_t kNameOffset = 12;
    std::u16string target;
    if (record.body && record.bodyLength > kNameOffset) {
        const char* name = static_cast<const char*>(record.body) + kNameOffset;
        target = Utf8StringToWide(std::string(name, static_cast<size_t>(record.bodyLength - kNameOffset)));
    }
    m_text = Describe(LeadingCode(record), ContactNickname(Sender()), target);
}

std::u16string AdminEventItem::Describe(int action, const std::u16string& source, const std::u16string& target)
{
    const char* key = nullptr;
    switch (action) {
    case 0:
        key = "regularized";
        break;
    case 1:
        key = "admined";
        break;
    case 2:
        key = "modded";
        break;
    case 4:
        key = "banned";
        break;
    case 8:
        key = "silenced";
        break;
    case 16:
        key = "kicked";
        break;
    default:
        return {};
    }
    return FillMarkers(Phrase(key), u"(TARGET)", target, u"(SOURCE)", source);
}

GroupEventItem::GroupEventItem(MessageView* view, const MessageData& record)
    : GroupNoticeItem(view, record, true)
{
    m_text = Describe(LeadingCode(record), ContactNickname(Sender()));
}

std::u16string GroupEventItem::Describe(int change, const std::u16string& person)
{
    if (change != 0 && change != 1)
        return {};
    return FillMarkers(Phrase(change == 0 ? "joined the group" : "left the group"), u"(PERSON)", person, {}, {});
}
