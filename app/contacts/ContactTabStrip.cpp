#include "ContactTabStrip.h"

#include "ContactList.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr const char* kLastGroupSetting = "Display/LastSelectedGroup";
constexpr UINT kAllServicesCommand = 1;
constexpr WORD kProgramIcon = 100;

int ThemeTabHeight()
{
    ThemeManager* manager = GetThemeManager();
    return manager && manager->CurrentTheme() ? manager->CurrentTheme()->TabHeight() : 0;
}

WideString GroupName(GroupHandle group)
{
    GroupData data = GroupDataOf(group);
    return Utf8ToWide(data.name ? data.name : "");
}

// The ids of the user's group chats in the store's order; the root group is not among them.
std::vector<int64_t> GroupIds()
{
    std::vector<int64_t> ids;
    int64_t id = 0;
    for (int64_t next = QV_EnumGroupsNext(0); next != 0; next = QV_EnumGroupsNext(id)) {
        // Ids come in ascending order; anything else would never end.
        if (!ids.empty() && next <= id)
            break;
        ids.push_back(next);
        id = next;
    }
    return ids;
}

ContactTabStrip* Strip()
{
    ContactList* list = Components().contactList;
    return list ? list->TabStrip() : nullptr;
}

void RelayoutStrip()
{
    if (ContactTabStrip* strip = Strip())
        strip->Refresh();
}

}

ContactTabStrip::ContactTabStrip(HWND parent)
    : ScrollingTabStrip(parent)
    , m_perGroupTabs(QV_GetSettingLong(kSettingTabPerGroup, 0) != 0)
{
    m_groupsChangedSubscription.Reset(
        QV_EventSubscribe(&ContactTabStrip::OnGroupsOrServicesChanged, kEventGroupsChanged, this, 0));
    m_servicesChangedSubscription.Reset(
        QV_EventSubscribe(&ContactTabStrip::OnGroupsOrServicesChanged, kEventServicesChanged, this, 0));
    m_userChangedSubscription.Reset(QV_EventSubscribe(&ContactTabStrip::OnUserChanged, kEventUserChanged, this, 0));
}

ContactTabStrip::~ContactTabStrip()
{
    // Deaf before the tabs go, so that no refresh starts on a strip half taken down.
    m_groupsChangedSubscription.Reset();
    m_servicesChangedSubscription.Reset();
    m_userChangedSubscription.Reset();
    // The tabs hold store handles: they go while the store is sure to be there.
    m_tabs.clear();
}

void ContactTabStrip::Rebuild()
{
    m_tabs.clear();
    m_perGroupTabs = QV_GetSettingLong(kSettingTabPerGroup, 0) != 0;
    m_tabs.push_back(SharedHandle<Tab>::Make<OverviewTab>());
    m_tabs.push_back(SharedHandle<Tab>::Make<ServicesTab>());
    if (!m_perGroupTabs) {
        if (QV_EnumGroupsNext(0) != 0)
            m_tabs.push_back(SharedHandle<Tab>::Make<GroupsTab>());
    } else {
        for (int64_t id : GroupIds()) {
            OwnedGroup group(QV_GetGroup(id, 1));
            if (group)
                m_tabs.push_back(SharedHandle<Tab>::Make<GroupTab>(group.Get()));
        }
    }
    Refresh();
}

void ContactTabStrip::NotifySelectionChanged(int index)
{
    Select(index);
}

LRESULT ContactTabStrip::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    const LRESULT result = ScrollingTabStrip::OnKey(window, key, down, keyDataLow, keyDataHigh);
    // A tab chosen by the keys hands them on to its page, so typing goes on there at once.
    if (down && (key == VK_LEFT || key == VK_RIGHT))
        if (ContactList* list = Components().contactList)
            list->FocusPage();
    return result;
}

LRESULT ContactTabStrip::OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys)
{
    const bool onTab = HitTest(x + m_scrollOffset, y) >= 0;
    const LRESULT result = ScrollingTabStrip::OnLButtonDown(window, doubleClick, x, y, keys);
    // A tab chosen by the stylus hands the keys to its page, as one chosen by the keys does.
    if (onTab)
        if (ContactList* list = Components().contactList)
            list->FocusPage();
    return result;
}

void ContactTabStrip::Select(int index)
{
    ContactList* list = Components().contactList;
    if (!list || index < 0 || index >= Count())
        return;
    Tab* tab = m_tabs[static_cast<size_t>(index)].Get();
    if (index == 0) {
        list->ShowOverview();
    } else if (auto* services = dynamic_cast<ServicesTab*>(tab)) {
        services->Show(services->CurrentIndex());
    } else if (auto* one = dynamic_cast<GroupTab*>(tab)) {
        list->ShowGroup(one->Group(), nullptr);
    } else if (auto* all = dynamic_cast<GroupsTab*>(tab)) {
        if (all->Group())
            list->ShowGroup(all->Group(), nullptr);
    }
}

intptr_t ContactTabStrip::OnGroupsOrServicesChanged(void* context, void*)
{
    auto* self = static_cast<ContactTabStrip*>(context);
    self->Rebuild();
    self->Select(static_cast<int>(SendMessageW(self->hwnd(), TCM_GETCURSEL, 0, 0)));
    return 0;
}

void ContactTabStrip::RebuildOnFirstTab()
{
    Rebuild();
    m_selection = 0;
    EnsureVisible(0);
    Invalidate(false);
    Select(0);
}

intptr_t ContactTabStrip::OnUserChanged(void* context, void*)
{
    static_cast<ContactTabStrip*>(context)->RebuildOnFirstTab();
    return 1;
}

OverviewTab::OverviewTab()
{
    LimitIconSize(22);
    SetIcons(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                           IconSize(), IconSize(), 0)),
             nullptr);
}

int OverviewTab::Width()
{
    return std::max(IconSize() * 3 / 2, ThemeTabHeight() * 3 / 2);
}

void DropDownTab::Draw(HDC dc, const RECT& rect)
{
    const int line = GetLineHeight();
    RECT text = rect;
    text.right -= line;
    TextTab::Draw(dc, text);
    RECT mark { text.right, rect.top, rect.right, rect.bottom };
    if (ThemeManager* manager = GetThemeManager())
        manager->CurrentTheme()->DrawDropTriangle(dc, mark);
}

int DropDownTab::Width()
{
    return TextTab::Width() + GetLineHeight();
}

void DropDownTab::OnStylusDown(HWND strip, BOOL, int x, int, UINT)
{
    const auto selected = static_cast<WPARAM>(SendMessageW(strip, TCM_GETCURSEL, 0, 0));
    RECT rect {};
    if (!SendMessageW(strip, TCM_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&rect)))
        return;
    // The drop-down mark: the tab's right end, as wide as the tab is high.
    if (x >= (rect.right - rect.bottom) - rect.left)
        OnKey(strip, VK_RETURN, TRUE, 1, 0);
}

UINT DropDownTab::TrackBelowTab(HWND strip, HMENU menu)
{
    const auto selected = static_cast<WPARAM>(SendMessageW(strip, TCM_GETCURSEL, 0, 0));
    RECT rect {};
    SendMessageW(strip, TCM_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&rect));
    POINT corner { rect.left, rect.bottom };
    ClientToScreen(strip, &corner);
    return static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, corner.x, corner.y, strip, nullptr));
}

void DropDownTab::SetIconResource(HMODULE module, LPCWSTR resource)
{
    const bool numbered = IS_INTRESOURCE(resource);
    const uintptr_t number = numbered ? reinterpret_cast<uintptr_t>(resource) : 0;
    const std::u16string name = numbered || !resource ? std::u16string() : std::u16string(resource);
    // Showing a page asks for the icon the tab has in most cases: one of the program's own, which
    // stay while it runs, is not loaded again.
    const int size = Icon().IconSize();
    const bool shown = Icon().Icon() && module == m_iconModule && size == m_iconSize && number == m_iconNumber
        && name == m_iconName;
    if (shown && module == GetModuleHandleW(nullptr))
        return;
    Icon().SetIcons(static_cast<HICON>(LoadImageW(module, resource, IMAGE_ICON, size, size, 0)), nullptr);
    m_iconModule = module;
    m_iconSize = size;
    m_iconNumber = number;
    m_iconName = name;
}

SharedHandle<Tab> DropDownTab::Hold()
{
    if (ContactTabStrip* strip = Strip())
        for (SharedHandle<Tab>& tab : strip->Tabs())
            if (tab.Get() == this)
                return tab;
    return {};
}

bool DropDownTab::Listed()
{
    return !Hold().IsEmpty();
}

ServicesTab::ServicesTab()
    : DropDownTab(Phrase("contacts"))
    , m_services(OwnedServices(kMostServices))
{
    SetIconResource(GetModuleHandleW(nullptr), u"CONTACT_ONLINE");
}

void ServicesTab::Show(int index)
{
    m_currentIndex = index;
    ServiceHandle service = nullptr;
    if (index < 0 || index >= ServiceCount()) {
        m_currentIndex = -1;
        SetIconResource(GetModuleHandleW(nullptr), u"CONTACT_ONLINE");
    } else {
        service = m_services[static_cast<size_t>(index)].Get();
        ServiceData data = ServiceDataOf(service);
        if (data.type && data.iconModule && data.iconResource)
            SetIconResource(data.iconModule, data.iconResource);
        else
            SetIconResource(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon));
    }
    if (ContactList* list = Components().contactList) {
        OwnedGroup root(QV_GetGroup(0, 1));
        list->ShowGroup(root.Get(), service);
    }
    RelayoutStrip();
}

void ServicesTab::OnKey(HWND strip, UINT key, BOOL down, SHORT, WORD)
{
    if (!down || key != VK_RETURN)
        return;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING | (m_currentIndex == -1 ? MF_CHECKED : 0), kAllServicesCommand,
                Phrase("all services").c_str());
    if (ServiceCount() >= 2) {
        for (int32_t i = 0; i < ServiceCount(); ++i) {
            ServiceData data = ServiceDataOf(m_services[static_cast<size_t>(i)].Get());
            WideString text;
            if (!data.type) {
                text = Phrase("application name");
            } else {
                ServiceTypeData type = ServiceTypeDataOf(data.type);
                text = Utf8ToWide(type.code ? type.code : "") + u" (" + Utf8ToWide(data.userName ? data.userName : "")
                    + u")";
            }
            const UINT flags = MF_STRING | (i == m_currentIndex ? MF_CHECKED : 0) | (data.state == 0 ? MF_GRAYED : 0);
            AppendMenuW(menu, flags, CommandOf(i), text.c_str());
        }
    }
    const SharedHandle<Tab> hold = Hold();
    const UINT command = TrackBelowTab(strip, menu);
    DestroyMenu(menu);
    if (command != 0 && Listed())
        Show(static_cast<int>(command) - 2);
}

GroupTab::GroupTab(GroupHandle group)
    : TextTab(GroupName(group))
    , m_group(OwnedGroup::Share(group))
{
    const int size = Icon().IconSize();
    Icon().SetIcons(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), u"GROUP", IMAGE_ICON, size, size, 0)),
                    nullptr);
}

GroupsTab::GroupsTab()
    : DropDownTab(u"")
{
    char text[32] {};
    QV_GetSettingString(kLastGroupSetting, nullptr, text, sizeof text);
    const int64_t last = text[0] ? std::strtoll(text, nullptr, 10) : 0;
    if (last != 0)
        m_group.Reset(QV_GetGroup(last, 0));
    if (m_group) {
        m_groupId = last;
    } else {
        m_groupId = QV_EnumGroupsNext(0);
        if (m_groupId != 0)
            m_group.Reset(QV_GetGroup(m_groupId, 1));
    }
    if (m_group)
        Label().SetText(GroupName(m_group.Get()));
    SetIconResource(GetModuleHandleW(nullptr), u"GROUP");
}

void GroupsTab::SelectGroup(int64_t id)
{
    GroupHandle group = QV_GetGroup(id, 1);
    if (!group)
        return;
    m_group.Reset(group);
    m_groupId = id;
    Label().SetText(GroupName(group));
    if (ContactList* list = Components().contactList)
        list->ShowGroup(group, nullptr);
    RelayoutStrip();
}

void GroupsTab::OnKey(HWND strip, UINT key, BOOL down, SHORT, WORD)
{
    if (!down || key != VK_RETURN)
        return;
    // By name, code unit by code unit; of two groups of one name the later one stays.
    std::map<WideString, int64_t> byName;
    for (int64_t id : GroupIds()) {
        OwnedGroup group(QV_GetGroup(id, 1));
        if (group)
            byName[GroupName(group.Get())] = id;
    }
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    // Commands are positions: group ids need not fit a menu command.
    m_popupIds.clear();
    for (const auto& [name, id] : byName) {
        m_popupIds.push_back(id);
        AppendMenuW(menu, MF_STRING | (id == m_groupId ? MF_CHECKED : 0), static_cast<UINT>(m_popupIds.size()),
                    name.c_str());
    }
    const SharedHandle<Tab> hold = Hold();
    const UINT command = TrackBelowTab(strip, menu);
    DestroyMenu(menu);
    if (command >= 1 && command <= m_popupIds.size() && Listed())
        SelectGroup(m_popupIds[command - 1]);
}
