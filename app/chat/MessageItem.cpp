#include "MessageItem.h"

#include "ChatModule.h"
#include "MessageView.h"
#include "NewMessageNotifier.h"
#include "RichText.h"
#include "contacts/ContactMenu.h"
#include "shell/MainWindow.h"

#include <toolkit/FontCache.h>
#include <toolkit/IconHandle.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/GdiObject.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <common/WebAddress.h>
#include <language/Phrase.h>

#include <aygshell.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr UINT kContentFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kHeaderFormat = DT_SINGLELINE | DT_NOPREFIX;
constexpr int kSecondsPerDay = 86400;

enum MenuCommand : UINT {
    kMenuCopy = 1,
    kMenuPlay = 1, // audio rows have no copy: the same place plays
    kMenuFirstLink = 100,
    kMenuFirstGroup = 200,
    // The contact popup's commands start here (the process's first identifiers) and are tried
    // first: a body's links and groups stop short of them, whatever the sender wrote.
    kMenuEndOfGroups = 0x8000,
};

bool StartsWith(const char* text, std::string_view prefix)
{
    return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

int TextWidth(HDC dc, const std::u16string& text, SIZE* size = nullptr)
{
    SIZE measured {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &measured);
    if (size)
        *size = measured;
    return measured.cx;
}

void SelectFont(HDC dc, Font* font)
{
    if (font)
        SelectObject(dc, font->Handle());
}

// Web addresses in the body, in order, at most `most`: a link runs to the next space or carriage
// return.
std::vector<std::string> WebLinks(const std::string& body, size_t most)
{
    static constexpr std::string_view kStarts[] = { "www.", "ftp.", "http://", "https://", "ftp://" };
    std::vector<std::string> links;
    size_t from = 0;
    while (from < body.size() && links.size() < most) {
        size_t start = std::string::npos;
        std::string_view found;
        for (std::string_view prefix : kStarts) {
            size_t at = body.find(prefix, from);
            if (at < start) {
                start = at;
                found = prefix;
            }
        }
        if (start == std::string::npos)
            break;
        size_t end = std::min(body.find(' ', start), body.find('\r', start));
        if (end == std::string::npos)
            end = body.size();
        std::string link = body.substr(start, end - start);
        if (found == "www.")
            link = "http://" + link;
        else if (found == "ftp.")
            link = "ftp://" + link;
        links.push_back(link);
        from = end;
    }
    return links;
}

// Group names in square brackets, brackets included, at most `most`.
std::vector<std::string> GroupReferences(const std::string& body, size_t most)
{
    std::vector<std::string> names;
    size_t from = 0;
    while (names.size() < most && (from = body.find('[', from)) != std::string::npos) {
        size_t end = body.find(']', from);
        if (end == std::string::npos)
            break;
        names.push_back(body.substr(from, end - from + 1));
        from = end + 1;
    }
    return names;
}

struct BubbleColours {
    COLORREF fill, selectedFill, outline, header, headerText;
};

BubbleColours ColoursOf(const Theme& theme, MessageItem::Kind kind)
{
    switch (kind) {
    case MessageItem::Kind::Advert:
        return { theme.AdvertBubbleFill, theme.AdvertBubbleFillSelected, theme.AdvertBubbleOutline,
                 theme.AdvertBubbleHighlight, theme.MessageHeaderAdvert };
    case MessageItem::Kind::Own:
        return { theme.OwnBubbleFill, theme.OwnBubbleFillSelected, theme.OwnBubbleOutline, theme.OwnBubbleHighlight,
                 theme.MessageHeaderOwn };
    default:
        return { theme.OtherBubbleFill, theme.OtherBubbleFillSelected, theme.OtherBubbleOutline,
                 theme.OtherBubbleHighlight, theme.MessageHeaderOther };
    }
}

}

std::string MessageBodyText(const MessageData& data)
{
    if (!data.body || data.bodyLength == 0)
        return {};
    if (data.bodyLength < 0)
        return static_cast<const char*>(data.body);
    return std::string(static_cast<const char*>(data.body), static_cast<size_t>(data.bodyLength));
}

COLORREF MessageTextColour(MessageItem::Kind kind)
{
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    switch (kind) {
    case MessageItem::Kind::Advert:
        return theme.MessageTextAdvert;
    case MessageItem::Kind::Own:
        return theme.MessageTextOwn;
    default:
        return theme.MessageTextOther;
    }
}

MessageData MessageRecord(MessageHandle message)
{
    MessageData record = MessageDataOf(message);
    return record;
}

std::u16string ContactName(ContactHandle contact)
{
    std::u16string name = ContactNickname(contact);
    if (!name.empty() || !contact)
        return name;
    ContactData data = ContactDataOf(contact);
    return Utf8ToWide(data.userName ? data.userName : "");
}

std::u16string ContactNickname(ContactHandle contact)
{
    if (!contact)
        return {};
    ContactData data = ContactDataOf(contact);
    const char* name = data.customNickname && *data.customNickname ? data.customNickname : data.nickname;
    return Utf8ToWide(name ? name : "");
}

int DrawMessageText(HDC dc, const RECT& area, const std::u16string& text, COLORREF colour, bool draw)
{
    SelectFont(dc, GetSmallFont());
    RECT box = area;
    if (!draw) {
        if (text.empty())
            return area.top;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kContentFormat | DT_CALCRECT);
        return box.bottom;
    }
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kContentFormat);
    return box.bottom;
}

int ProgressFill(int inner, int64_t done, int64_t total)
{
    if (inner <= 0 || total <= 0 || done <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(inner, static_cast<int64_t>(inner) * std::min(done, total) / total));
}

int MessageItem::Margin()
{
    return GetLogPixelsY() * 3 / 96;
}

MessageItem::MessageItem(MessageView* view, MessageHandle message)
    : m_view(view)
    , m_message(OwnedMessage::Share(message))
{
    m_data = MessageRecord(message);
    m_isAdvert = m_data.advertUrl && *m_data.advertUrl;
    if (!m_data.sender) {
        m_isOwn = true;
    } else if (m_data.origin == kOriginHistory) {
        // A history line of the user's own names the user's contact as its sender.
        ContactData sender = ContactDataOf(m_data.sender);
        const OwnedContact me = OwnContactOf(sender.service);
        m_isOwn = me && me.Get() == m_data.sender;
    }
    m_subscription.Reset(QV_MessageSubscribe(&CallSubscriber<MessageItem, &MessageItem::Refresh>, message, this));
}

void MessageItem::Refresh()
{
    m_data = MessageRecord(m_message.Get());
    if (m_view)
        InvalidateRect(m_view->hwnd(), nullptr, FALSE);
}

MessageItem::Kind MessageItem::GetKind() const
{
    if (m_isAdvert)
        return Kind::Advert;
    return m_isOwn ? Kind::Own : Kind::Other;
}

void MessageItem::SetFirstOfRun(bool first)
{
    if (first != m_isFirstOfRun)
        Remeasure();
    m_isFirstOfRun = first;
}

void MessageItem::SetLastOfRun(bool last)
{
    if (last != m_isLastOfRun)
        Remeasure();
    m_isLastOfRun = last;
}

int32_t MessageItem::ServiceState(std::u16string* ownName) const
{
    OwnedService service;
    if (!m_data.isGroup && m_data.target) {
        ContactData target = ContactDataOf(m_data.target);
        if (target.service)
            service = OwnedService::Share(target.service);
    }
    if (!service)
        service = OwnedService(QV_GetPrimaryService());
    ServiceData data {};
    data.size = sizeof data;
    if (service)
        QV_GetServiceData(service.Get(), &data);
    if (ownName) {
        const char* name = data.nickname && *data.nickname ? data.nickname : data.userName;
        *ownName = Utf8ToWide(name ? name : "");
    }
    return data.state;
}

std::u16string MessageItem::FormatTime(int32_t seconds, int32_t microseconds)
{
    SYSTEMTIME when {};
    UnixTimeToSystemTime(when, seconds, microseconds, true);
    TimeOfDay now {};
    SYSTEMTIME today {};
    CurrentTime(now);
    UnixTimeToSystemTime(today, now.seconds, now.microseconds, true);
    auto sameDay = [&today](const SYSTEMTIME& day) {
        return day.wYear == today.wYear && day.wMonth == today.wMonth && day.wDay == today.wDay;
    };
    WCHAR text[64] {};
    if (sameDay(when)) {
        GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, nullptr, text, 64);
        return text;
    }
    SYSTEMTIME nextDay {};
    UnixTimeToSystemTime(nextDay, static_cast<int64_t>(seconds) + kSecondsPerDay, microseconds, true);
    if (sameDay(nextDay)) {
        GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &when, nullptr, text, 64);
        return Phrase("yesterday") + u", " + text;
    }
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, text, 64);
    return text;
}

std::u16string MessageItem::StatusText() const
{
    if (m_data.failed)
        return Phrase("failed");
    const int32_t seconds = m_data.correctedSeconds ? m_data.correctedSeconds : m_data.timeSeconds;
    const int32_t microseconds = m_data.correctedSeconds ? m_data.correctedMicroseconds : m_data.timeMicroseconds;
    if (m_data.origin == kOriginCreated) {
        if (!m_data.complete)
            return Phrase("creating");
        if (m_data.totalLength2 == m_data.bodyLength)
            return FormatTime(seconds, microseconds);
        return Phrase(ServiceState(nullptr) == kPresenceOffline ? "pending" : "sending");
    }
    if (!m_data.complete)
        return Phrase("receiving");
    return FormatTime(seconds, microseconds);
}

std::u16string MessageItem::NameText() const
{
    if (m_isAdvert)
        return Phrase("advertisement");
    if (!m_data.sender) {
        std::u16string name;
        ServiceState(&name);
        return name;
    }
    return ContactName(m_data.sender);
}

std::u16string MessageItem::ContentText() const
{
    const char* type = m_data.contentType ? m_data.contentType : "";
    if (std::strcmp(type, "text/plain") == 0)
        return Utf8StringToWide(MessageBodyText(m_data));
    if (StartsWith(type, "audio/"))
        return Phrase("audio message");
    if (StartsWith(type, "image/"))
        return m_data.caption && *m_data.caption ? Utf8ToWide(m_data.caption) : Phrase("image message");
    return Utf8ToWide(type);
}

bool MessageItem::HasContent() const
{
    const char* type = m_data.contentType ? m_data.contentType : "";
    return (std::strcmp(type, "text/plain") == 0 && m_data.bodyLength != 0) || StartsWith(type, "audio/")
        || StartsWith(type, "image/");
}

bool MessageItem::Progress(int64_t& done, int64_t& total) const
{
    if (m_data.origin == kOriginCreated) {
        done = m_data.totalLength2;
        total = m_data.bodyLength;
        return done != 0 && done != total;
    }
    done = m_data.bodyLength;
    total = m_data.totalLength;
    return !m_data.complete && !m_data.failed && total != 0;
}

RECT MessageItem::ContentRect(const RECT& row) const
{
    const int column = m_view ? m_view->AvatarColumn() : 0;
    const int top = row.top + (m_isFirstOfRun ? 1 : 0) + GetSmallLineHeight();
    return RECT { row.left + column + Margin() + 3, top, row.right - Margin() - 3, row.bottom };
}

int MessageItem::Height()
{
    RECT client {};
    if (m_view)
        GetClientRect(m_view->hwnd(), &client);
    const int width = client.right - client.left;
    if (width == m_heightWidth)
        return m_height;
    const int first = m_isFirstOfRun ? 1 : 0;
    const int last = m_isLastOfRun ? 1 : 0;
    int height = 0;
    if (!HasContent()) {
        height = first + 2 * (GetSmallLineHeight() + 2 * last);
    } else {
        HDC dc = GetDC(m_view ? m_view->hwnd() : nullptr);
        RECT row { 0, 0, width, 0 };
        RECT content = ContentRect(row);
        content.bottom = content.top;
        height = DrawContent(false, dc, content, ContentText()) + 4 * last;
        ReleaseDC(m_view ? m_view->hwnd() : nullptr, dc);
    }
    if (last && m_view)
        height = std::max(height, m_view->AvatarColumn() + 5);
    m_heightWidth = width;
    m_height = height;
    return height;
}

int MessageItem::DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text)
{
    const COLORREF colour = GetThemeManager()->CurrentTheme()->Text;
    return DrawMessageText(dc, rect, text, colour, draw) + (draw ? 0 : 2);
}

void MessageItem::DrawBackground(HDC, const RECT&, int, bool, bool)
{
}

void MessageItem::DrawBubble(HDC dc, const RECT& row, bool highlighted) const
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const BubbleColours colours = ColoursOf(theme, GetKind());
    const COLORREF fill = highlighted ? colours.selectedFill : colours.fill;
    const int column = m_view ? m_view->AvatarColumn() : 0;
    const int L = row.left + column + Margin();
    const int R = row.right - Margin();
    const int T = row.top + (m_isFirstOfRun ? 1 : 0);
    const int H = row.top + GetSmallLineHeight();
    const int B = row.bottom;

    GdiObject bubbleBrush;
    bubbleBrush.CreateBrush(fill);
    const HBRUSH brush = bubbleBrush.Brush();
    GdiObject pen;
    pen.CreatePen(colours.outline, 1);
    SelectedObject selectedPen(dc, pen.Get());
    auto line = [dc](int x1, int y1, int x2, int y2) {
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
    };

    if (m_isFirstOfRun) {
        const RECT band { L + 1, T + 1, R, (T + H) / 2 };
        theme.FillGradient(dc, band, colours.header, fill);
        const RECT lower { L + 1, (T + H) / 2, R, H };
        FillRect(dc, &lower, brush);
        const POINT outline[] = { { L, H }, { L, T + 2 }, { L + 2, T }, { R - 2, T }, { R, T + 2 }, { R, H } };
        Polyline(dc, outline, 6);
    } else {
        const RECT header { L, T, R, H };
        FillRect(dc, &header, brush);
        line(L, T, L, H);
        line(R, T, R, H);
    }

    if (m_isLastOfRun) {
        const POINT body[] = { { L, H }, { L, B - 7 }, { L + 2, B - 5 }, { R - 2, B - 5 }, { R, B - 7 }, { R, H } };
        {
            SelectedObject noPen(dc, GetStockObject(NULL_PEN));
            SelectedObject fillBrush(dc, brush);
            Polygon(dc, body, 6);
        }
        Polyline(dc, body, 6);
        SetPixel(dc, R, H, colours.outline);
    } else {
        const RECT body { L, H, R, B };
        FillRect(dc, &body, brush);
        line(L, H, L, B);
        line(R, H, R, B);
    }
}

RECT MessageItem::ProgressBox(HDC dc, const RECT& row)
{
    SelectFont(dc, GetNormalFont());
    SIZE size {};
    TextWidth(dc, u"12:34:56", &size);
    const int right = row.right - Margin() - 3;
    const int top = row.top + GetSmallLineHeight();
    return RECT { right - size.cx, top, right, top + size.cy };
}

void MessageItem::DrawProgress(HDC dc, const RECT& row, COLORREF colour) const
{
    int64_t done = 0;
    int64_t total = 0;
    if (!Progress(done, total))
        return;
    RECT box = ProgressBox(dc, row);
    InflateRect(&box, -2, -2);
    GdiObject pen;
    pen.CreatePen(colour, 1);
    {
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
    InflateRect(&box, -2, -2);
    const int inner = box.right - box.left;
    RECT filled { box.left, box.top, box.left + ProgressFill(inner, done, total), box.bottom };
    if (filled.right > filled.left) {
        GdiObject brush;
        brush.CreateBrush(colour);
        FillRect(dc, &filled, brush.Brush());
    }
}

void MessageItem::DrawAvatar(HDC dc, const RECT& row) const
{
    const int size = m_view ? m_view->AvatarSize() : 0;
    if (size == 0 || !m_isLastOfRun || m_isAdvert)
        return;
    OwnedContact own;
    ContactHandle contact = m_data.sender;
    if (!contact) {
        own = OwnPrimaryContact();
        contact = own.Get();
    }
    if (!contact)
        return;
    int32_t wanted = size;
    const IconHandle icon(QV_GetContactIcon(contact, &wanted));
    if (!icon)
        return;
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const int left = row.left + (Margin() - size + m_view->AvatarColumn()) / 2;
    const int top = row.bottom - size - 5;
    GdiObject pen;
    pen.CreatePen(ColoursOf(theme, GetKind()).outline, 1);
    GdiObject brush;
    brush.CreateBrush(theme.IconBoxFill);
    {
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject selectedBrush(dc, brush.Get());
        Rectangle(dc, left - 1, top - 1, left + size + 1, top + size + 1);
    }
    DrawIconEx(dc, left, top, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
}

void MessageItem::Draw(HDC dc, const RECT& row, bool listFocused, bool selected)
{
    DrawBubble(dc, row, selected && listFocused);
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const BubbleColours colours = ColoursOf(theme, GetKind());
    const int column = m_view ? m_view->AvatarColumn() : 0;
    RECT header { row.left + column + Margin() + 3, row.top + (m_isFirstOfRun ? 1 : 0), row.right - Margin() - 3, 0 };
    header.bottom = header.top + GetSmallLineHeight();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colours.headerText);

    SelectFont(dc, GetSmallFont());
    const std::u16string status = StatusText();
    SIZE statusSize {};
    TextWidth(dc, status, &statusSize);
    DrawTextW(dc, status.c_str(), static_cast<int>(status.size()), &header, kHeaderFormat | DT_RIGHT);
    header.right -= statusSize.cx + statusSize.cy / 2;

    SelectFont(dc, GetSmallBoldFont());
    const std::u16string name = NameText();
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &header, kHeaderFormat | DT_LEFT | DT_END_ELLIPSIS);

    DrawProgress(dc, row, colours.headerText);
    int64_t done = 0;
    int64_t total = 0;
    m_contentBackground = Progress(done, total) ? CLR_INVALID : (selected && listFocused ? colours.selectedFill : colours.fill);
    DrawContent(true, dc, ContentRect(row), ContentText());
    DrawAvatar(dc, row);
}

bool MessageItem::HitsActiveArea(const RECT& row, int x, int y) const
{
    if (IsRectEmpty(&m_activeArea))
        return false;
    const RECT area { m_activeArea.left, 0, m_activeArea.right, m_activeArea.bottom - m_activeArea.top };
    const POINT point { x - row.left, y - row.top - (m_isFirstOfRun ? 1 : 0) - GetSmallLineHeight() };
    return PtInRect(&area, point) != FALSE;
}

void MessageItem::UpdateCursor(const RECT& row, int x, int y)
{
    if (HitsActiveArea(row, x, y))
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void MessageItem::Activate()
{
    if (HasAdvertLink())
        OpenLink(Utf8ToWide(m_data.advertUrl));
}

bool MessageItem::HasAdvertLink() const
{
    return m_isAdvert && IsWebAddress(std::string_view(m_data.advertUrl));
}

void MessageItem::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}

void MessageItem::OnClick(const RECT& row, int x, int y, UINT)
{
    if (HitsActiveArea(row, x, y))
        Activate();
}

void MessageItem::SendToSelf() const
{
    const OwnedContact me = OwnPrimaryContact();
    if (!me)
        return;
    auto send = [&me](const char* type, const std::string& body, const char* caption) {
        MessageData record {};
        record.size = sizeof record;
        record.mask = kMessageMaskId | kMessageMaskTarget | kMessageMaskIsGroup | kMessageMaskContentType
            | kMessageMaskBody | kMessageMaskComplete | (caption ? kMessageMaskCaption : 0);
        record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
        record.target = me.Get();
        record.contentType = type;
        record.body = body.data();
        record.bodyLength = static_cast<int32_t>(body.size());
        record.complete = 1;
        record.caption = caption;
        OwnedMessage message(QV_CreateMessage(&record));
        if (message)
            QV_SendMessageEx(message.Get());
    };
    const std::string link = m_data.advertUrl ? m_data.advertUrl : "";
    if (StartsWith(m_data.contentType, "audio/")) {
        send(m_data.contentType, MessageBodyText(m_data), nullptr);
        send("text/plain", link + std::string(1, '\0'), nullptr);
    } else if (StartsWith(m_data.contentType, "image/")) {
        send(m_data.contentType, MessageBodyText(m_data), m_data.caption ? m_data.caption : "");
        send("text/plain", link + std::string(1, '\0'), nullptr);
    } else {
        const std::string text = MessageBodyText(m_data) + "\r\n" + link;
        send("text/plain", text + std::string(1, '\0'), nullptr);
    }
}

void MessageItem::AppendAdvertItems(HMENU menu) const
{
    const SharedMenuIds ids = MenuIds();
    AppendMenuW(menu, MF_STRING, ids.sendToSelf, Phrase("send to self").c_str());
    if (HasAdvertLink())
        AppendMenuW(menu, MF_STRING, ids.advertLink, Utf8ToWide(m_data.advertUrl).c_str());
}

std::unique_ptr<ContactMenu> MessageItem::AppendSenderAndJumpItems(HMENU menu) const
{
    // Another's line offers what can be done with its sender.
    std::unique_ptr<ContactMenu> contactMenu;
    if (!m_isOwn && !m_isAdvert && m_data.sender) {
        contactMenu = std::make_unique<ContactMenu>(m_data.sender, m_data.isGroup ? m_data.target : nullptr);
        contactMenu->SetShowChat(m_data.isGroup != 0);
        contactMenu->SetShowDelete(false);
        if (HMENU popup = contactMenu->Build()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Phrase("contact").c_str());
        }
    }
    const SharedMenuIds ids = MenuIds();
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, ids.jumpToTop, Phrase("jump to top").c_str());
    AppendMenuW(menu, MF_STRING, ids.jumpToBottom, Phrase("jump to bottom").c_str());
    return contactMenu;
}

bool MessageItem::RunSharedCommand(UINT command) const
{
    const SharedMenuIds ids = MenuIds();
    if (command == ids.sendToSelf || command == ids.sendToSelfToo) {
        SendToSelf();
        return true;
    }
    if (command == ids.advertLink) {
        if (HasAdvertLink())
            OpenLink(Utf8ToWide(m_data.advertUrl));
        return true;
    }
    if (command == ids.jumpToTop || command == ids.jumpToBottom) {
        if (m_view)
            m_view->JumpTo(command == ids.jumpToTop);
        return true;
    }
    return false;
}

UINT MessageItem::TrackMenu(HMENU menu, POINT screen) const
{
    HWND owner = m_view ? m_view->hwnd() : nullptr;
    const UINT choice
        = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, owner, nullptr));
    DestroyMenu(menu);
    return choice;
}

void MessageItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const bool audio = StartsWith(m_data.contentType, "audio/");
    const bool text = StartsWith(m_data.contentType, "text/");
    if (m_isAdvert)
        AppendAdvertItems(menu);
    // A voice clip has nothing to copy: it plays, or streams while it is still arriving.
    if (audio)
        AppendMenuW(menu, MF_STRING, kMenuPlay, Phrase(m_data.complete ? "play" : "stream").c_str());
    else
        AppendMenuW(menu, MF_STRING, kMenuCopy, Phrase("clipboard copy").c_str());
    const std::string body = MessageBodyText(m_data);
    std::vector<std::string> links;
    std::vector<std::string> groups;
    if (text) {
        links = WebLinks(body, kMenuFirstGroup - kMenuFirstLink);
        groups = GroupReferences(body, kMenuEndOfGroups - kMenuFirstGroup);
        for (size_t i = 0; i < links.size(); ++i)
            AppendMenuW(menu, MF_STRING, kMenuFirstLink + i, Utf8StringToWide(links[i]).c_str());
        for (size_t i = 0; i < groups.size(); ++i)
            AppendMenuW(menu, MF_STRING, kMenuFirstGroup + i, Utf8StringToWide(groups[i]).c_str());
    }
    std::unique_ptr<ContactMenu> contactMenu = AppendSenderAndJumpItems(menu);
    const UINT choice = TrackMenu(menu, screen);

    if (choice == 0 || RunSharedCommand(choice))
        return;
    if (choice == kMenuCopy) {
        if (audio)
            Activate();
        else
            CopyToClipboard(Utf8StringToWide(body));
        return;
    }
    if (contactMenu && contactMenu->Execute(choice))
        return;
    if (choice >= kMenuFirstGroup && choice - kMenuFirstGroup < groups.size()) {
        const std::string& name = groups[choice - kMenuFirstGroup];
        std::u16string inside = Utf8StringToWide(name.substr(1, name.size() - 2));
        QV_CallFunction(MainWindow::kJoinGroupFunction, inside.data());
    } else if (choice >= kMenuFirstLink && choice - kMenuFirstLink < links.size()) {
        OpenLink(Utf8StringToWide(links[choice - kMenuFirstLink]));
    }
}

TextMessageItem::TextMessageItem(MessageView* view, MessageHandle message)
    : MessageItem(view, message)
{
    m_bodyLength = Data().bodyLength;
    ForgetText();
}

const RichText& TextMessageItem::Text() const
{
    if (!m_text) {
        const std::string body = MessageBodyText(Data());
        m_text = std::make_unique<RichText>(body.data(), body.size(), Data().advertUrl);
    }
    return *m_text;
}

TextMessageItem::~TextMessageItem() = default;

void TextMessageItem::OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys)
{
    if (doubleTap && Data().isGroup && Sender() && GetKind() == Kind::Other) {
        QV_CallFunction(ChatModule::kContactChatFunction, Sender());
        return;
    }
    MessageItem::OnStylusDown(row, doubleTap, x, y, keys);
}

void TextMessageItem::UpdateCursor(const RECT& row, int x, int y)
{
    const RECT content = ContentRect(row);
    LayoutFor(content.right - content.left);
    if (m_text->HitTestLink(POINT { x - content.left, y - content.top }))
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void TextMessageItem::OnClick(const RECT& row, int x, int y, UINT keys)
{
    const RECT content = ContentRect(row);
    LayoutFor(content.right - content.left);
    if (m_text->ClickAt(POINT { x - content.left, y - content.top }))
        return;
    MessageItem::OnClick(row, x, y, keys);
}

bool TextMessageItem::HasContent() const
{
    return m_hasContent;
}

void TextMessageItem::Remeasure()
{
    MessageItem::Remeasure();
    m_layoutWidth = -1;
    m_measuredWidth = -1;
    m_picture.Forget();
}

void TextMessageItem::ForgetText()
{
    m_text.reset();
    m_hasContent = !Text().Text().empty();
    // Made again when the row is measured or painted.
    m_text.reset();
    Remeasure();
}

void TextMessageItem::TakeNewFonts()
{
    // The words took their line height from the fonts they were parsed with.
    ForgetText();
}

void TextMessageItem::ForgetPicture()
{
    m_picture.Release();
    m_text.reset();
    m_layoutWidth = -1;
}

void TextMessageItem::Refresh()
{
    MessageItem::Refresh();
    if (Data().bodyLength == m_bodyLength)
        return;
    // A body that grows while it arrives.
    m_bodyLength = Data().bodyLength;
    ForgetText();
    if (View())
        View()->Refresh();
}

int TextMessageItem::LayoutFor(int width)
{
    if (!m_text || width != m_layoutWidth) {
        m_layoutHeight = const_cast<RichText&>(Text()).Layout(width);
        m_layoutWidth = width;
        m_measuredWidth = width;
    }
    return m_layoutHeight;
}

int TextMessageItem::MeasureFor(int width)
{
    if (width == m_measuredWidth)
        return m_layoutHeight;
    // Words made only to be measured go again: the row may never be painted.
    const bool kept = m_text != nullptr;
    const int height = LayoutFor(width);
    if (!kept) {
        m_text.reset();
        m_layoutWidth = -1;
    }
    return height;
}

int TextMessageItem::DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string&)
{
    if (!draw)
        return rect.top + MeasureFor(rect.right - rect.left) + 2;
    const int height = LayoutFor(rect.right - rect.left);
    const COLORREF colour = MessageTextColour(GetKind());
    if (!CopyKeptText(dc, rect, height, colour))
        m_text->Paint(dc, rect, colour);
    return rect.top + height;
}

bool TextMessageItem::CopyKeptText(HDC dc, const RECT& rect, int height, COLORREF colour)
{
    // Characters from the combining marks on may be drawn far from their place: such text is
    // always drawn in place.
    const std::u16string& text = m_text->Text();
    const bool plain = std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x300; });
    if (!plain || m_contentBackground == CLR_INVALID || height <= 0)
        return false;
    const Theme& theme = *GetThemeManager()->CurrentTheme();
    const COLORREF colours[] = { m_contentBackground, colour, theme.LinkText, theme.ActionText };
    if (!std::equal(std::begin(colours), std::end(colours), std::begin(m_pictureColours))) {
        m_picture.Forget();
        std::copy(std::begin(colours), std::end(colours), std::begin(m_pictureColours));
    }
    const int width = rect.right - rect.left;
    const int margin = GetSmallLineHeight();
    const COLORREF background = m_contentBackground;
    return m_picture.CopyTo(
        dc, rect.left, rect.top, width, height,
        [&](HDC picture) {
            const RECT all { 0, 0, width + 2 * margin, height + 2 * margin };
            GdiObject brush(CreateSolidBrush(background));
            FillRect(picture, &all, static_cast<HBRUSH>(brush.Get()));
            m_text->Paint(picture, RECT { margin, margin, margin + width, margin + height }, colour);
            // Ink beyond the text's box lands on the bubble's frame or header when drawn in place.
            return m_picture.MarginIs(background);
        },
        margin);
}

void AudioMessageItem::Activate()
{
    if (NewMessageNotifier* notifier = GetNewMessageNotifier())
        notifier->QueueVoiceMessage(Message());
}

int AudioMessageItem::DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text)
{
    if (Font* font = GetLinkFont())
        SelectObject(dc, font->Handle());
    RECT box = rect;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kContentFormat | DT_CALCRECT);
    if (!draw)
        return box.bottom + 2;
    // The tap target in content coordinates: only the words react.
    m_activeArea = box;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetThemeManager()->CurrentTheme()->LinkText);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kContentFormat);
    return box.bottom;
}
