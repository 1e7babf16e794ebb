#include "ContactItem.h"

#include "ContactList.h"
#include "ContactListView.h"
#include "ContactMenu.h"
#include "ContactOrder.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/HomeWindow.h>
#include <common/BitmapDC.h>
#include <common/GdiObject.h>
#include <common/KeypadMatch.h>
#include <common/PlatformFamily.h>
#include <common/SelectedObject.h>
#include <common/TimeOfDay.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kLeastHeight = 22;
constexpr uint8_t kManualSource = 1;
constexpr int kAgeShownFromHours = 2;

void ReadContact(ContactHandle contact, ContactData& data)
{
    data = ContactData {};
    data.size = sizeof data;
    QV_GetContactData(contact, &data);
}

const char* DeviceWord(int32_t deviceType)
{
    switch (deviceType) {
    case 2:
        return "pc";
    case 3:
        return "mobile";
    case 4:
        return "mac";
    case 5:
        return "iphone";
    default:
        return "application name";
    }
}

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

ContactItem::ContactItem(ContactListView* owner, ContactHandle contact, int32_t memberValue, int lineCount)
    : m_owner(owner)
    , m_contact(OwnedContact::Share(contact))
    , m_memberValue(memberValue)
    , m_lineCount(lineCount)
{
    ReadContact(m_contact.Get(), m_data);
    m_subscription.Reset(QV_ContactSubscribe(&ContactItem::OnContactChanged, m_contact.Get(), this));
}

intptr_t ContactItem::OnContactChanged(void* context, void*)
{
    auto* self = static_cast<ContactItem*>(context);
    ReadContact(self->m_contact.Get(), self->m_data);
    self->m_sortKey.clear();
    // A new picture or presence: the icon is loaded again at the next paint.
    self->DestroyRowIcon();
    if (self->m_owner)
        self->m_owner->Refresh();
    return 0;
}

void ContactItem::DestroyRowIcon()
{
    m_icon.Destroy();
    m_iconLoaded = false;
    m_iconBox.Forget();
}

void ContactItem::SetMemberValue(int32_t value)
{
    if (value != m_memberValue)
        m_sortKey.clear();
    m_memberValue = value;
}

const std::string& ContactItem::SortKey()
{
    if (m_sortKey.empty())
        m_sortKey = CollationKey({ m_memberValue, SortName(m_data.customNickname, m_data.nickname) });
    return m_sortKey;
}

WideString ContactItem::DisplayName() const
{
    return Utf8StringToWide(std::string(SortName(m_data.customNickname, m_data.nickname)));
}

bool ContactItem::IsGreyed() const
{
    return m_data.onlineStatus == kPresenceOffline
        || (m_memberValue & (kMemberRequestPending | kMemberRequestPendingOther)) != 0;
}

bool ContactItem::MatchesFilter(const WCHAR* filter)
{
    WideString name = DisplayName();
    return KeypadMatch(filter, name.c_str());
}

int ContactItem::Height()
{
    int line = GetSmallLineHeight();
    if (m_expanded)
        return 4 * line + 3;
    int height = std::max(m_lineCount * line + 3, kLeastHeight);
    // An icon loaded for a taller row is loaded again at the size that fits.
    if (m_iconLoaded && m_iconSize > height - 5)
        DestroyRowIcon();
    return height;
}

void ContactItem::DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawSeparatedItemBackground(dc, row, selected, listFocused, index);
}

RECT ContactItem::ExpandSquare(const RECT& row)
{
    int line = GetSmallLineHeight();
    return { row.right - 2 * line, row.top + line, row.right, row.top + 2 * line };
}

void ContactItem::ToggleExpanded()
{
    m_expanded = !m_expanded;
    if (m_owner) {
        m_owner->Layout();
        m_owner->Refresh();
    }
}

WideString ContactItem::StatusText() const
{
    int32_t unread = QV_GetUnreadMessageCount(m_contact.Get(), 0);
    if (unread > 0)
        return UnreadMessagesText(unread);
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

bool ContactItem::ReadLocation(LocationData& out) const
{
    out = LocationData {};
    out.size = sizeof out;
    return m_data.userData && QV_GetLocationData(m_data.userData, &out) && (out.mask & kLocationMaskName) != 0;
}

WideString ContactItem::LocationText() const
{
    LocationData location;
    if (!ReadLocation(location))
        return {};
    std::string text;
    if ((location.mask & kLocationMaskLatitude) && (location.mask & kLocationMaskLongitude)) {
        bool metric = QV_GetSettingLong(kSettingMetricUnits, 0) != 0;
        const char* unitWord = QV_GetPhrase(metric ? "kilometres" : "miles");
        float distance = 0;
        if (QV_CalcDistance(&location, &distance, metric ? 2 : 0)) {
            char buffer[64];
            if (distance < 0.5f)
                std::snprintf(buffer, sizeof buffer, "<0.5 %s", unitWord);
            else if (distance < 10.0f)
                std::snprintf(buffer, sizeof buffer, "%.1f %s", distance, unitWord);
            else
                std::snprintf(buffer, sizeof buffer, "%.0f %s", distance, unitWord);
            text = buffer;
        }
    }
    if (!text.empty())
        text += ", ";
    text += std::string(location.name, strnlen(location.name, sizeof location.name));
    if ((location.mask & kLocationMaskSource) && location.source == kManualSource)
        text += "*";
    if (location.mask & kLocationMaskTime) {
        TimeOfDay now;
        CurrentTime(now);
        int64_t hours = (static_cast<int64_t>(now.seconds) - location.time) / 3600;
        if (hours >= kAgeShownFromHours) {
            int shown = static_cast<int>(std::min<int64_t>(hours, INT32_MAX));
            text += " (" + (shown < 24 ? FormatCount(QV_GetPhrase("x hours ago"), shown)
                                        : FormatCount(QV_GetPhrase("x days ago"), shown / 24)) + ")";
        }
    }
    return Utf8StringToWide(text);
}

WideString ContactItem::ClientText() const
{
    ServiceData service = ServiceDataOf(m_data.service);
    if (!service.type) {
        if (m_data.deviceType == 1)
            return Phrase("bot");
        return Phrase("on") + u" " + Phrase(DeviceWord(m_data.deviceType));
    }
    ServiceTypeData type = ServiceTypeDataOf(service.type);
    return Phrase("via") + u" " + Utf8ToWide(type.code ? type.code : "");
}

void ContactItem::LoadIcon(int side, int unread)
{
    DestroyRowIcon();
    m_iconSize = IconSizeForHeight(side);
    if (unread > 0) {
        m_icon.Adopt(static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), u"MESSAGE_UNREAD", IMAGE_ICON, m_iconSize, m_iconSize, 0)));
        m_showingUnread = true;
    } else {
        int32_t size = m_iconSize;
        m_icon.Adopt(QV_GetContactIcon(m_contact.Get(), &size));
        m_iconSize = size > 0 ? size : m_iconSize;
        m_showingUnread = false;
    }
    m_iconLoaded = true;
}

void ContactItem::DrawIcon(HDC dc, const RECT& box)
{
    int width = box.right - box.left;
    int factor = m_iconSize > 0 ? width / m_iconSize : 0;
    if (factor < 1)
        return;
    Theme& theme = *GetThemeManager()->CurrentTheme();
    if (theme.IconBoxFill != m_iconBoxFill || theme.SelectionFill != m_iconBoxFrame) {
        m_iconBox.Forget();
        m_iconBoxFill = theme.IconBoxFill;
        m_iconBoxFrame = theme.SelectionFill;
    }
    // The framed box hides what lies under it, so it is drawn once and copied to later paints.
    const int height = box.bottom - box.top;
    m_iconBox.CopyTo(dc, box.left - 1, box.top - 1, width + 2, height + 2, [&](HDC picture) {
        {
            GdiObject fill(CreateSolidBrush(m_iconBoxFill));
            GdiObject frame;
            frame.CreatePen(m_iconBoxFrame, 1);
            SelectedObject brush(picture, fill.Get());
            SelectedObject pen(picture, frame.Get());
            Rectangle(picture, 0, 0, width + 2, height + 2);
        }
        const int size = m_iconSize * factor;
        if (m_icon)
            DrawIconEx(picture, 1 + (width - size) / 2, 1 + (height - size) / 2, m_icon.Get(), size, size, 0, nullptr,
                       DI_NORMAL);
        return true;
    });
}

void ContactItem::DrawNameLine(HDC dc, const RECT& line)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT name = line;
    name.right -= (line.bottom - line.top) / 2;
    bool groupChat = m_owner && m_owner->GroupId() != 0;
    RECT badges = name;
    name.right -= theme.DrawContactBadges(dc, badges, &m_data, groupChat ? &m_memberValue : nullptr);
    DrawItemLine(dc, GetSmallBoldFont(), IsGreyed() ? theme.ContactStatusText : theme.ContactNameText, name,
                 DisplayName().c_str());
}

void ContactItem::DrawStatusLine(HDC dc, const RECT& line)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    RECT text = line;
    // Touch screens show an arrow for the expand square and need no menu item for it.
    if (IsPocketPC()) {
        int side = line.bottom - line.top;
        RECT arrow { line.right - side, line.top, line.right, line.bottom };
        theme.DrawArrow(dc, arrow, m_expanded ? Theme::ArrowUp : Theme::ArrowDown, theme.TriangleOutline);
        text.right = arrow.left;
    }
    DrawItemLine(dc, GetSmallFont(), theme.ContactStatusText, text, StatusText().c_str());
}

void ContactItem::DrawFlag(HDC dc, const RECT& box)
{
    LocationData location;
    if (!ReadLocation(location) || !(location.mask & kLocationMaskCountry))
        return;
    ContactList* list = Components().contactList;
    HBITMAP strip = list ? list->FlagStrip() : nullptr;
    int32_t x = 0, y = 0, width = 0, height = 0;
    char country[sizeof location.country + 1] {};
    std::memcpy(country, location.country, sizeof location.country);
    if (!strip || !QV_GetCountryFlagOffset(country, &x, &y, &width, &height) || width <= 0 || height <= 0)
        return;
    int factor = std::max(1, static_cast<int>((box.bottom - box.top) / height));
    int shownWidth = width * factor;
    int shownHeight = height * factor;
    BitmapDC source(dc, strip);
    StretchBlt(dc, box.left + (box.right - box.left - shownWidth) / 2, box.top + (box.bottom - box.top - shownHeight) / 2,
               shownWidth, shownHeight, source.Handle(), x, y, width, height, SRCCOPY);
}

bool ContactItem::DrawLocationLine(HDC dc, const RECT& line)
{
    WideString text = LocationText();
    if (text.empty())
        return false;
    Theme& theme = *GetThemeManager()->CurrentTheme();
    int lineHeight = line.bottom - line.top;
    RECT flag { line.left, line.top, line.left + (lineHeight / 11) * 16, line.bottom };
    DrawFlag(dc, flag);
    RECT rest = line;
    rest.left = flag.right + 4;
    const COLORREF colour = m_data.onlineStatus == kPresenceOffline ? theme.ContactStatusText : theme.ContactDetailText;
    DrawItemLine(dc, GetSmallFont(), colour, rest, text.c_str());
    SetTextColor(dc, theme.ContactNameText);
    return true;
}

void ContactItem::DrawClientLine(HDC dc, const RECT& line)
{
    DrawItemLine(dc, GetSmallFont(), GetThemeManager()->CurrentTheme()->ContactStatusText, line, ClientText().c_str());
}

void ContactItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    DrawRow(dc, row, m_expanded);
}

void ContactItem::DrawRow(HDC dc, const RECT& row, bool expanded)
{
    int line = GetSmallLineHeight();
    RECT area = row;
    area.bottom -= 1;
    int height = area.bottom - area.top;
    int previousMode = SetBkMode(dc, TRANSPARENT);

    int unread = QV_GetUnreadMessageCount(m_contact.Get(), 0);
    bool stale = !m_iconLoaded || m_iconForExpanded != expanded || (unread > 0) != m_showingUnread;
    if (stale)
        LoadIcon(height - 4, unread);
    m_iconForExpanded = expanded;
    DrawIcon(dc, RECT { area.left + 2, area.top + 2, area.left + height - 2, area.bottom - 2 });

    RECT text { area.left + height, area.top, area.right, area.top + line };
    DrawNameLine(dc, text);
    if (expanded || m_lineCount > 1) {
        OffsetRect(&text, 0, line);
        DrawStatusLine(dc, text);
    }
    if (expanded) {
        OffsetRect(&text, 0, line);
        if (DrawLocationLine(dc, text))
            OffsetRect(&text, 0, line);
        DrawClientLine(dc, text);
    } else if (m_lineCount > 2) {
        OffsetRect(&text, 0, line);
        if (!DrawLocationLine(dc, text))
            DrawClientLine(dc, text);
    }
    SetTextColor(dc, GetThemeManager()->CurrentTheme()->ContactNameText);
    SetBkMode(dc, previousMode);
}

void ContactItem::Activate()
{
    QV_CallFunction(kFunctionChatContact, m_contact.Get());
}

void ContactItem::OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT)
{
    if (doubleTap) {
        Activate();
        return;
    }
    RECT square = ExpandSquare(row);
    POINT point { x, y };
    if (PtInRect(&square, point))
        ToggleExpanded();
}

void ContactItem::ContextMenu(POINT screen)
{
    GroupHandle group = m_owner && m_owner->GroupId() != 0 ? m_owner->Group() : nullptr;
    ContactMenu menu(m_contact.Get(), group);
    HMENU popup = menu.Build();
    if (!popup)
        return;
    UINT expandCommand = 0;
    if (!IsPocketPC()) {
        expandCommand = static_cast<UINT>(QV_GetLUID());
        WideString text = Phrase(m_expanded ? "collapse" : "expand");
        InsertMenuW(popup, 1, MF_BYPOSITION | MF_STRING, expandCommand, text.c_str());
    }
    HWND owner = m_owner ? m_owner->hwnd() : nullptr;
    UINT command = static_cast<UINT>(
        TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner, nullptr));
    DestroyMenu(popup);
    if (command == 0)
        return;
    if (command == expandCommand)
        ToggleExpanded();
    else
        menu.Execute(command);
}
