#include "OverviewItems.h"

#include "ContactMenu.h"
#include "OverviewWindow.h"

#include "accounts/ServiceMenu.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/HomeWindow.h>
#include <api/OwnedHandle.h>
#include <common/GdiObject.h>
#include <common/IconComposer.h>
#include <common/SelectedObject.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

#include <algorithm>
#include <map>

namespace {

// Longer names are cut: a row shows one line of them.
constexpr size_t kMostNameUnits = 127;
constexpr size_t kMostGroupLineBytes = 127;
constexpr uint32_t kMostServiceTypes = 16;
constexpr size_t kMostNetworks = 4;
// The order in which networks leave the "add service" row when there are more than it shows.
constexpr int32_t kNetworkDropOrder[] = { 16, 17, 14, 12, 9, 10, 7, 8, 15, 6, 11, 4, 13, 5, 3, 2, 1 };

HMODULE ProgramModule()
{
    return GetModuleHandleW(nullptr);
}

HICON LoadProgramIcon(LPCWSTR name, int size)
{
    return static_cast<HICON>(LoadImageW(ProgramModule(), name, IMAGE_ICON, size, size, 0));
}

// Cuts UTF-8 text to at most `bytes` bytes, never inside a character.
std::string CutUtf8(std::string text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

WideString CutUnits(WideString text, size_t units)
{
    if (text.size() > units) {
        text.resize(units);
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.pop_back();
    }
    return text;
}

// Draws the row's lines, those that are not empty, with an icon the row loaded for this paint.
void DrawLines(HDC dc, const RECT& rect, const std::vector<WideString>& lines, HICON icon, int iconSize)
{
    std::vector<const WCHAR*> texts;
    for (const WideString& line : lines)
        if (!line.empty())
            texts.push_back(line.c_str());
    DrawItemLines(dc, rect, static_cast<int>(texts.size()), texts.data(), icon, iconSize);
}

HWND OwnerWindow(OverviewWindow* owner)
{
    return owner ? owner->hwnd() : nullptr;
}

UINT TrackMenu(HMENU menu, POINT screen, OverviewWindow* owner)
{
    return static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, OwnerWindow(owner), nullptr));
}

}

void OverviewRow::OnStylusDown(const RECT&, bool doubleTap, int, int, UINT)
{
    if (doubleTap)
        Activate();
}

void OverviewRow::ContextMenu(POINT)
{
    Activate();
}

// Unread conversations.

void UnreadItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const int size = OverviewStaticItem::RowIconSize();
    const IconHandle icon(LoadProgramIcon(u"MESSAGE_UNREAD", size));
    DrawLines(dc, row, { Name(), Detail() }, icon.Get(), size);
}

int UnreadItem::Height()
{
    return ItemHeightForLines(2);
}

UnreadContactItem::UnreadContactItem(OverviewWindow* owner, ContactHandle contact)
    : m_owner(owner)
    , m_contact(OwnedContact::Share(contact))
{
}

WideString UnreadContactItem::Name() const
{
    ContactData data = ContactDataOf(m_contact.Get());
    const char* name = data.customNickname && *data.customNickname ? data.customNickname : data.nickname;
    return CutUnits(Utf8ToWide(name ? name : ""), kMostNameUnits);
}

WideString UnreadContactItem::Detail() const
{
    const int32_t unread = QV_GetUnreadMessageCount(m_contact.Get(), 0);
    return unread == 1 ? Phrase("private message") : PhraseWithCount("x private messages", unread);
}

void UnreadContactItem::Activate()
{
    QV_CallFunction(kFunctionChatContact, m_contact.Get());
}

void UnreadContactItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, ViewMessages, Phrase("View Messages").c_str());
    ContactMenu actions(m_contact.Get(), nullptr);
    actions.SetShowChat(false);
    actions.SetShowDelete(false);
    if (HMENU contactMenu = actions.Build())
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(contactMenu), Phrase("contact").c_str());
    const UINT command = TrackMenu(menu, screen, m_owner);
    DestroyMenu(menu);
    if (command == ViewMessages)
        Activate();
    else if (command != 0)
        actions.Execute(command);
}

UnreadGroupItem::UnreadGroupItem(OverviewWindow* owner, GroupHandle group)
    : m_owner(owner)
    , m_group(OwnedGroup::Share(group))
{
}

WideString UnreadGroupItem::Name() const
{
    GroupData data = GroupDataOf(m_group.Get());
    return Utf8StringToWide(
        CutUtf8(std::string(QV_GetPhrase("group")) + ": " + (data.name ? data.name : ""), kMostGroupLineBytes));
}

WideString UnreadGroupItem::Detail() const
{
    const int32_t unread = QV_GetUnreadMessageCount(m_group.Get(), 1);
    const char* key = unread < 2 ? "group message" : "x group messages";
    return Utf8StringToWide(CutUtf8(FormatCount(QV_GetPhrase(key), unread), kMostGroupLineBytes));
}

void UnreadGroupItem::Activate()
{
    QV_CallFunction(kFunctionChatGroup, m_group.Get());
}

void UnreadGroupItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, ViewMessages, Phrase("view messages").c_str());
    const UINT command = TrackMenu(menu, screen, m_owner);
    DestroyMenu(menu);
    if (command != 0)
        Activate();
}

// Accounts.

ServiceItem::ServiceItem(OverviewWindow* owner, ServiceHandle service)
    : m_owner(owner)
    , m_service(OwnedService::Share(service))
{
    m_data = ServiceDataOf(m_service.Get());
    m_typeData = ServiceTypeDataOf(m_data.type);
    m_subscription.Reset(QV_ServiceSubscribe(&ServiceItem::OnServiceChanged, m_service.Get(), this));
}

intptr_t ServiceItem::OnServiceChanged(void* context, void*)
{
    auto* self = static_cast<ServiceItem*>(context);
    self->m_data = ServiceData {};
    self->m_data.size = sizeof self->m_data;
    QV_GetServiceData(self->m_service.Get(), &self->m_data);
    if (self->m_owner)
        self->m_owner->Rebuild();
    return 0;
}

ServiceItem::Condition ServiceItem::CurrentCondition() const
{
    const bool signedIn = m_data.state != kPresenceOffline;
    const bool wanted = m_data.autoConnect != kPresenceOffline;
    if (signedIn)
        return wanted ? Condition::SignedIn : Condition::LoggingOut;
    return wanted ? Condition::LoggingIn : Condition::Offline;
}

std::vector<WideString> ServiceItem::Lines() const
{
    const Condition condition = CurrentCondition();
    WideString name = IsPrimary() ? Phrase("application name") : Utf8ToWide(m_typeData.code ? m_typeData.code : "");
    if (condition != Condition::SignedIn) {
        if (!name.empty())
            name += u" - ";
        switch (condition) {
        case Condition::LoggingIn:
            name += Phrase("logging in");
            break;
        case Condition::LoggingOut:
            name += Phrase("logging out");
            break;
        default:
            name += Phrase(IsPrimary() ? "not connected" : "offline");
            break;
        }
    }

    WideString account = Utf8ToWide(m_data.userName ? m_data.userName : "");
    if (m_data.nickname && *m_data.nickname) {
        if (!account.empty())
            account += u" - ";
        account += Utf8ToWide(m_data.nickname);
    }

    WideString status;
    if (condition == Condition::Offline) {
        static const char* const kStatusPhrases[] = { nullptr,
                                                      "ghosted",
                                                      "disconnected",
                                                      "gateway disconnected",
                                                      "throttled",
                                                      "unable to connect",
                                                      "login incorrect" };
        if (m_data.statusCode >= 1 && m_data.statusCode <= 6)
            status = Phrase(kStatusPhrases[m_data.statusCode]);
        else
            status = Utf8ToWide(m_data.statusText ? m_data.statusText : "");
        if (status.empty() && IsPrimary() && m_data.userName && *m_data.userName)
            status = Phrase("tap here to sign in");
    }
    return { name, account, status };
}

int ServiceItem::Height()
{
    const std::vector<WideString> lines = Lines();
    const auto shown = std::count_if(lines.begin(), lines.end(), [](const WideString& line) { return !line.empty(); });
    return ItemHeightForLines(std::max(2, static_cast<int>(shown)));
}

RECT ServiceItem::MenuBox(const RECT& row)
{
    const int h = GetSmallLineHeight();
    const int right = row.right - h / 2;
    const int top = row.top + h / 2;
    return { right - h, top, right, top + h };
}

HICON ServiceItem::LoadIcon(int size) const
{
    HMODULE module = IsPrimary() ? m_data.iconModule : m_typeData.firstIconModule;
    LPCWSTR resource = IsPrimary() ? m_data.iconResource
                                   : (m_typeData.firstIconResource ? MAKEINTRESOURCEW(m_typeData.firstIconResource)
                                                                   : nullptr);
    if (!module || !resource) {
        module = ProgramModule();
        resource = u"CONTACT_MOBILE";
    }
    IconResource overlay {};
    QV_GetStateOverlayIconResource(&overlay, m_data.autoConnect);
    if (overlay.module && overlay.name) {
        IconComposer composer(size, size);
        if (composer.DrawResourceIcon(module, resource, false)) {
            composer.DrawResourceIcon(overlay.module, overlay.name, true);
            return composer.CreateIcon();
        }
    }
    return static_cast<HICON>(LoadImageW(module, resource, IMAGE_ICON, size, size, 0));
}

void ServiceItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const int h = GetSmallLineHeight();
    const COLORREF* colours = theme.OverviewRed;
    switch (CurrentCondition()) {
    case Condition::SignedIn:
        colours = theme.OverviewGreen;
        break;
    case Condition::LoggingIn:
    case Condition::LoggingOut:
        colours = theme.OverviewYellow;
        break;
    default:
        break;
    }
    const RECT box = MenuBox(row);
    {
        GdiObject pen;
        pen.CreatePen(colours[2], 1);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject noFill(dc, GetStockObject(NULL_BRUSH));
        RoundRect(dc, box.left, box.top, box.right, box.bottom, 3, 3);
    }
    RECT inside = box;
    InflateRect(&inside, -1, -1);
    theme.FillGradient(dc, inside, colours[0], colours[1]);

    RECT text = row;
    text.right -= 2 * h;
    const int size = OverviewStaticItem::RowIconSize();
    const IconHandle icon(LoadIcon(size));
    DrawLines(dc, text, Lines(), icon.Get(), size);
}

void ServiceItem::OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT)
{
    if (doubleTap) {
        Activate();
        return;
    }
    const int h = GetSmallLineHeight();
    if (x >= row.right - 2 * h && x <= row.right && y >= row.top + h / 2 && y <= row.top + 3 * h / 2) {
        POINT screen { x, y };
        ClientToScreen(OwnerWindow(m_owner), &screen);
        ContextMenu(screen);
    }
}

void ServiceItem::Activate()
{
    int32_t presence = m_data.autoConnect == kPresenceOffline ? kPresenceOnline : kPresenceOffline;
    const intptr_t done
        = QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, m_service.Get()).c_str(), &presence);
    if (done == 0 && presence == kPresenceOnline)
        ServiceMenu::OpenSettings(m_service.Get(), 1);
}

void ServiceItem::ContextMenu(POINT screen)
{
    ServiceMenu menu(m_service.Get(), false);
    HMENU popup = menu.Build();
    if (!popup)
        return;
    const UINT command = TrackMenu(popup, screen, m_owner);
    DestroyMenu(popup);
    menu.Execute(command);
}

void UnsupportedServiceItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const int line = GetSmallLineHeight();
    RECT band = row;
    band.top = row.top + (row.bottom - row.top - line) / 2;
    band.bottom = band.top + line;
    const int column = ItemHeightForLines(2);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    {
        Font* font = GetSmallFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        SetTextColor(dc, theme.RowDetailText);
        RECT text { band.left + column, band.top, band.right, band.bottom };
        const WideString notice = Phrase("service information");
        DrawTextW(dc, notice.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    {
        Font* font = GetSmallBoldFont();
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        SetTextColor(dc, theme.OverviewRed[1]);
        RECT mark { band.left, band.top, band.left + column, band.bottom };
        DrawTextW(dc, u"(!)", -1, &mark, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER);
    }
    SetBkMode(dc, previousMode);
}

int UnsupportedServiceItem::Height()
{
    return ItemHeightForLines(1);
}

void UnsupportedServiceItem::Activate()
{
    MessageBoxW(OwnerWindow(m_owner), Phrase("unsupported service (explanation)").c_str(),
                Phrase("service information").c_str(), MB_OK | MB_ICONEXCLAMATION);
}

WideString NetworkListText(const std::vector<std::pair<int32_t, WideString>>& types, size_t read)
{
    std::map<int32_t, WideString> names;
    for (const auto& [number, name] : types)
        names[number] = name;
    for (int32_t number : kNetworkDropOrder) {
        if (names.size() <= kMostNetworks)
            break;
        names.erase(number);
    }
    WideString text;
    size_t written = 0;
    for (const auto& [number, name] : names) {
        if (written == kMostNetworks)
            break;
        if (written > 0)
            text += u", ";
        text += name;
        ++written;
    }
    if (read > kMostNetworks && written == kMostNetworks)
        text += u" ...";
    return text;
}

const WideString& AddServiceItem::Networks()
{
    if (!m_networksRead) {
        ServiceTypeHandle types[kMostServiceTypes] {};
        uint32_t count = kMostServiceTypes;
        QV_GetServiceTypes(types, &count);
        count = std::min(count, kMostServiceTypes);
        std::vector<std::pair<int32_t, WideString>> named;
        for (uint32_t i = 0; i < count; ++i) {
            ServiceTypeData data = ServiceTypeDataOf(types[i]);
            named.emplace_back(data.typeNumber, Utf8ToWide(data.code ? data.code : ""));
        }
        m_networks = NetworkListText(named, count);
        m_networksRead = true;
    }
    return m_networks;
}

void AddServiceItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    const int size = OverviewStaticItem::RowIconSize();
    const IconHandle icon(LoadProgramIcon(u"ADD", size));
    const WideString title = Phrase("add service");
    const WCHAR* lines[] = { title.c_str(), Networks().c_str() };
    DrawItemLines(dc, row, 2, lines, icon.Get(), size);
}

int AddServiceItem::Height()
{
    return ItemHeightForLines(2);
}

void AddServiceItem::Activate()
{
    if (HWND main = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(kAddServiceCommand, 0), 0);
}

// The user's own profile.

MyProfileItem::MyProfileItem(OverviewWindow* owner)
    : m_owner(owner)
{
    m_contact = OwnPrimaryContact();
    if (m_contact)
        m_subscription.Reset(QV_ContactSubscribe(&MyProfileItem::OnContactChanged, m_contact.Get(), this));
}

void MyProfileItem::DropIcon()
{
    m_icon.Destroy();
}

intptr_t MyProfileItem::OnContactChanged(void* context, void*)
{
    auto* self = static_cast<MyProfileItem*>(context);
    self->DropIcon();
    if (self->m_owner)
        self->m_owner->Rebuild();
    return 0;
}

void MyProfileItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    if (m_contact && !m_icon) {
        m_iconSize = OverviewStaticItem::RowIconSize();
        m_icon.Adopt(QV_GetContactIcon(m_contact.Get(), &m_iconSize));
    }
    const WideString title = Phrase("about me");
    const WideString detail = Phrase("edit your profile");
    const WCHAR* lines[] = { title.c_str(), detail.c_str() };
    DrawItemLines(dc, row, 2, lines, m_icon.Get(), m_iconSize);
}

int MyProfileItem::Height()
{
    return ItemHeightForLines(2);
}

void MyProfileItem::Activate()
{
    OwnedService primary(QV_GetPrimaryService());
    if (primary)
        ServiceMenu::OpenSettings(primary.Get(), 1);
}
