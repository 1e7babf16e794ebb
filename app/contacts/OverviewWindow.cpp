#include "OverviewWindow.h"

#include "ContactList.h"
#include "OverviewItems.h"

#include <toolkit/FontCache.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>

#include <aygshell.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMostUnread = 64;

OverviewWindow* CurrentOverview()
{
    ContactList* list = Components().contactList;
    return list ? list->Overview() : nullptr;
}

bool PrimarySignedIn()
{
    OwnedService primary(QV_GetPrimaryService());
    if (!primary)
        return false;
    ServiceData data = ServiceDataOf(primary.Get());
    return data.state != kPresenceOffline;
}

template <class Row, class... Arguments>
void AppendRow(ListSection& section, Arguments&&... arguments)
{
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<Row>(std::forward<Arguments>(arguments)...);
    section.rows.push_back(row);
}

void RaiseItemEvent(const char* name, void* record)
{
    QV_EventRaise(name, record);
}

}

OverviewWindow::OverviewWindow(HWND parent)
    : SectionedListControl(parent)
{
    QV_RegisterFunction(kFunctionOverviewCreateSection, &OverviewWindow::CreateSection, nullptr);
    QV_RegisterFunction(kFunctionOverviewAddStaticItem, &OverviewWindow::AddStaticItem, nullptr);
    QV_RegisterFunction(kFunctionOverviewUpdateStaticItem, &OverviewWindow::UpdateStaticItem, nullptr);
    QV_RegisterFunction(kFunctionOverviewDeleteItem, &OverviewWindow::DeleteItem, nullptr);

    m_unreadSubscription.Reset(QV_VariantSubscribe(&CallSubscriber<OverviewWindow, &OverviewWindow::RebuildMessages>,
                                                   kVariantUnreadCount, this));
    m_servicesSubscription.Reset(QV_EventSubscribe(&OverviewWindow::OnServicesChanged, kEventServicesChanged, this, 0));
    m_supportedListSubscription.Reset(
        QV_EventSubscribe(&OverviewWindow::OnServicesChanged, kEventSupportedServicesChanged, this, 0));
    m_unsupportedSubscription.Reset(
        QV_EventSubscribe(&OverviewWindow::OnServiceUnsupported, kEventServiceUnsupported, this, 0));
    m_userSubscription.Reset(QV_EventSubscribe(&OverviewWindow::OnUserChanged, kEventUserChanged, this, 0));
    if (OwnedService primary { QV_GetPrimaryService() })
        m_primaryServiceSubscription.Reset(
            QV_ServiceSubscribe(&OverviewWindow::OnServicesChanged, primary.Get(), this));

    SetBackgroundBitmap(SHLoadImageResource(GetModuleHandleW(nullptr), kBackgroundResource));

    FillMessages(*AppendSection(kMessagesSection, QV_GetPhrase("messages"), false));
    FillServices(*AppendSection(kServicesSection, QV_GetPhrase("services"), false));
    FillProfile(*AppendSection(kProfileSection, QV_GetPhrase("my profile"), false));
    Rebuild();
}

OverviewWindow::~OverviewWindow()
{
    // Deaf before the rows go: a store handle's last release may raise what they listen to.
    m_unreadSubscription.Reset();
    m_servicesSubscription.Reset();
    m_supportedListSubscription.Reset();
    m_unsupportedSubscription.Reset();
    m_userSubscription.Reset();
    m_primaryServiceSubscription.Reset();
    // Rows hold handles of the store and may ask this window to rebuild: they go first.
    m_rows.clear();
    Sections().clear();
    m_sectionHandles.clear();
}

SharedHandle<ListSection> OverviewWindow::AppendSection(const char* key, const char* title, bool first)
{
    SharedHandle<ListSection> handle = SharedHandle<ListSection>::Make();
    handle->key = key;
    handle->title = title ? title : "";
    if (first)
        Sections().insert(Sections().begin(), handle);
    else
        Sections().push_back(handle);
    return handle;
}

ListSection* OverviewWindow::FindSection(const char* key)
{
    if (!key)
        return nullptr;
    for (SharedHandle<ListSection>& section : Sections())
        if (section->key == key)
            return section.Get();
    return nullptr;
}

ListSection* OverviewWindow::SectionOfHandle(const void* handle)
{
    for (const auto& cell : m_sectionHandles)
        if (cell.get() == handle)
            return cell->Get();
    return nullptr;
}

void OverviewWindow::Refill(const char* key, void (OverviewWindow::*fill)(ListSection&))
{
    ListSection* section = FindSection(key);
    if (!section)
        return;
    // The rows leave the section before new ones are made: a row going may not see a half-made list.
    std::deque<SharedHandle<ListItem>> old;
    old.swap(section->rows);
    (this->*fill)(*section);
    Rebuild();
}

void OverviewWindow::RebuildMessages()
{
    Refill(kMessagesSection, &OverviewWindow::FillMessages);
}

void OverviewWindow::RebuildServices()
{
    Refill(kServicesSection, &OverviewWindow::FillServices);
}

void OverviewWindow::RebuildProfile()
{
    Refill(kProfileSection, &OverviewWindow::FillProfile);
}

void OverviewWindow::FillMessages(ListSection& section)
{
    ContactHandle contacts[kMostUnread] {};
    uint32_t count = kMostUnread;
    QV_GetUnreadContacts(contacts, &count);
    for (uint32_t i = 0; i < std::min(count, kMostUnread); ++i)
        AppendRow<UnreadContactItem>(section, this, contacts[i]);
    GroupHandle groups[kMostUnread] {};
    count = kMostUnread;
    QV_GetUnreadGroups(groups, &count);
    for (uint32_t i = 0; i < std::min(count, kMostUnread); ++i)
        AppendRow<UnreadGroupItem>(section, this, groups[i]);
}

void OverviewWindow::FillServices(ListSection& section)
{
    for (const OwnedService& service : OwnedServices())
        AppendRow<ServiceItem>(section, this, service.Get());
    const bool signedIn = PrimarySignedIn();
    if (m_unsupportedNotice) {
        if (signedIn)
            AppendRow<UnsupportedServiceItem>(section, this);
        else
            m_unsupportedNotice = false;
    }
    if (signedIn)
        AppendRow<AddServiceItem>(section, this);
}

void OverviewWindow::FillProfile(ListSection& section)
{
    if (PrimarySignedIn())
        AppendRow<MyProfileItem>(section, this);
}

intptr_t OverviewWindow::OnServicesChanged(void* context, void*)
{
    auto* self = static_cast<OverviewWindow*>(context);
    self->RebuildServices();
    self->RebuildProfile();
    return 0;
}

intptr_t OverviewWindow::OnServiceUnsupported(void* context, void*)
{
    auto* self = static_cast<OverviewWindow*>(context);
    self->m_unsupportedNotice = true;
    self->RebuildServices();
    return 0;
}

intptr_t OverviewWindow::OnUserChanged(void* context, void*)
{
    auto* self = static_cast<OverviewWindow*>(context);
    self->RebuildMessages();
    self->RebuildServices();
    self->RebuildProfile();
    return 1;
}

LRESULT OverviewWindow::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    if (key != VK_LEFT && key != VK_RIGHT)
        return SectionedListControl::OnKey(window, key, down, keyDataLow, keyDataHigh);
    // Left and Right belong to the tabs above: the list goes back to its first row. Only the key's
    // press switches the tab; its release must not switch it a second time.
    if (ContactList* list = Components().contactList; list && down)
        list->PassKeyToTabs(*this, key, keyDataLow, keyDataHigh);
    return 0;
}

intptr_t OverviewWindow::CreateSection(void*, void* parameter)
{
    OverviewWindow* self = CurrentOverview();
    const auto* request = static_cast<const HomeSectionRecord*>(parameter);
    if (!self || !request || !request->name)
        return 0;
    SharedHandle<ListSection> section;
    for (SharedHandle<ListSection>& existing : self->Sections())
        if (existing->key == request->name) {
            section = existing;
            break;
        }
    if (section.IsEmpty()) {
        section = self->AppendSection(request->name, request->title, request->insertFirst != 0);
        self->Rebuild();
    }
    self->m_sectionHandles.push_back(std::make_unique<SharedHandle<ListSection>>(section));
    return reinterpret_cast<intptr_t>(self->m_sectionHandles.back().get());
}

intptr_t OverviewWindow::AddStaticItem(void*, void* parameter)
{
    OverviewWindow* self = CurrentOverview();
    const auto* request = static_cast<const HomeItemRecord*>(parameter);
    if (!self || !request || !request->section)
        return 0;
    ListSection* section = self->SectionOfHandle(request->section);
    if (!section)
        return 0;
    SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<OverviewStaticItem>(
        request->title, request->subtitle, request->iconModule, request->iconResource);
    auto* item = static_cast<OverviewStaticItem*>(row.Get());
    section->rows.push_back(row);
    self->Rebuild();
    return reinterpret_cast<intptr_t>(item);
}

intptr_t OverviewWindow::UpdateStaticItem(void*, void* parameter)
{
    OverviewWindow* self = CurrentOverview();
    const auto* request = static_cast<const HomeItemRecord*>(parameter);
    if (!self || !request || !request->item)
        return 0;
    // Only a row that is still in a section is touched: a handle the window no longer holds is stale.
    for (SharedHandle<ListSection>& section : self->Sections())
        for (SharedHandle<ListItem>& row : section->rows)
            if (row.Get() == request->item) {
                static_cast<OverviewStaticItem*>(row.Get())
                    ->Update(request->title, request->subtitle, request->iconModule, request->iconResource);
                InvalidateRect(self->hwnd(), nullptr, FALSE);
                return 1;
            }
    return 0;
}

intptr_t OverviewWindow::DeleteItem(void*, void* parameter)
{
    OverviewWindow* self = CurrentOverview();
    if (!self || !parameter)
        return 0;
    for (SharedHandle<ListSection>& section : self->Sections()) {
        auto& rows = section->rows;
        auto found = std::find_if(rows.begin(), rows.end(),
                                  [&](const SharedHandle<ListItem>& row) { return row.Get() == parameter; });
        if (found != rows.end()) {
            rows.erase(found);
            self->Rebuild();
            return 1;
        }
    }
    return 0;
}

OverviewStaticItem::OverviewStaticItem(const char* title, const char* subtitle, HMODULE iconModule,
                                       LPCWSTR iconResource)
    : TextItem(nullptr, Utf8ToWide(title ? title : "").c_str(), Utf8ToWide(subtitle ? subtitle : "").c_str())
{
    m_iconSize = RowIconSize();
    if (iconModule && iconResource)
        m_icon.Load(iconModule, iconResource, m_iconSize);
}

int OverviewStaticItem::RowIconSize()
{
    return IconSizeForHeight(2 * GetSmallLineHeight());
}

void OverviewStaticItem::Update(const char* title, const char* subtitle, HMODULE iconModule, LPCWSTR iconResource)
{
    if (title)
        m_firstLine = Utf8ToWide(title);
    if (subtitle)
        m_secondLine = Utf8ToWide(subtitle);
    if (iconModule && iconResource)
        m_icon.Load(iconModule, iconResource, m_iconSize);
}

void OverviewStaticItem::Activate()
{
    void* item = this;
    RaiseItemEvent(kEventOverviewItemEnterKey, &item);
}

void OverviewStaticItem::OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys)
{
    HomeItemTap tap {};
    tap.item = this;
    tap.left = row.left;
    tap.top = row.top;
    tap.right = row.right;
    tap.bottom = row.bottom;
    tap.doubleTap = doubleTap ? 1 : 0;
    tap.x = x;
    tap.y = y;
    tap.keys = static_cast<int32_t>(keys);
    RaiseItemEvent(kEventOverviewItemLButton, &tap);
}

void OverviewStaticItem::ContextMenu(POINT screen)
{
    HomeItemMenu menu { this, screen.x, screen.y };
    RaiseItemEvent(kEventOverviewItemContextMenu, &menu);
}
