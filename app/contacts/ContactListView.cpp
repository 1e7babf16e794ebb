#include "ContactListView.h"

#include "ContactItem.h"
#include "ContactList.h"
#include "GroupItem.h"

#include <toolkit/FontCache.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <common/BitmapDC.h>
#include <common/DibSurface.h>
#include <common/SelectedObject.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kRootGroup = 0;
constexpr const char* kRowSizeSetting = "Display/CList/Size";

std::string CollapsedSetting(const std::string& key)
{
    return "Clist/Groups/" + key + "/Collapsed";
}

ContactItem* ContactRow(const SharedHandle<ListItem>& row)
{
    return static_cast<ContactItem*>(row.Get());
}

ContactSortKey SortKeyOf(const SharedHandle<ListItem>& row)
{
    const ContactItem* item = ContactRow(row);
    return { item->MemberValue(), SortName(item->Data().customNickname, item->Data().nickname) };
}

}

ContactListView::ContactListView(HWND parent, GroupHandle group, ServiceHandle service)
    : SectionedListControl(parent)
    , m_group(OwnedGroup::Share(group))
    , m_service(OwnedService::Share(service))
    , m_groupId(QV_GetGroupID(group))
{
    SetShowCounts(true);
    if (m_groupId != kRootGroup) {
        m_groupSection = MakeSection("GROUP", "group chat (heading)");
        SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<GroupItem>(this, m_group.Get());
        m_groupSection->rows.push_back(row);
    }
    m_nearbySection = MakeSection("NEARBY", "nearby");
    m_onlineSection = MakeSection("ONLINE", "online (plural)");
    m_offlineSection = MakeSection("OFFLINE", "offline (plural)");
    m_offlineLeftCollapsed = m_offlineSection->collapsed != 0;
    m_groupSubscription.Reset(QV_GroupSubscribe(&ContactListView::OnGroupChanged, m_group.Get(), this));
    m_unreadSubscription.Reset(QV_VariantSubscribe(&ContactListView::OnUnreadChanged, kVariantUnreadCount, this));
}

ContactListView::~ContactListView()
{
    // Deaf while the rows and sections go.
    m_unreadSubscription.Reset();
    m_groupSubscription.Reset();
    NoteUserCollapse();
    for (SharedHandle<ListSection>& section : Sections()) {
        bool collapsed = section->collapsed != 0;
        // An automatic collapse is the view's, never the user's choice.
        if (section == m_offlineSection && !m_offlineCollapse.MayStore(collapsed))
            continue;
        QV_SetSettingLong(CollapsedSetting(section->key).c_str(), collapsed ? 1 : 0);
    }
    // Rows hold their own references; they go before the group and service handles do.
    m_rows.clear();
    Sections().clear();
    m_groupSection.Release();
    m_nearbySection.Release();
    m_onlineSection.Release();
    m_offlineSection.Release();
}

SharedHandle<ListSection> ContactListView::MakeSection(const char* key, const char* titleKey)
{
    SharedHandle<ListSection> handle = SharedHandle<ListSection>::Make();
    handle->key = key;
    handle->title = QV_GetPhrase(titleKey);
    handle->collapsed = QV_GetSettingLong(CollapsedSetting(key).c_str(), 0) != 0 ? 1 : 0;
    Sections().push_back(handle);
    return handle;
}

ListSection& ContactListView::Section(ContactSection section)
{
    switch (section) {
    case ContactSection::Nearby:
        return *m_nearbySection;
    case ContactSection::Online:
        return *m_onlineSection;
    default:
        return *m_offlineSection;
    }
}

void ContactListView::Refresh()
{
    m_needsPopulate = true;
    Invalidate(false);
}

intptr_t ContactListView::OnGroupChanged(void* context, void*)
{
    static_cast<ContactListView*>(context)->Refresh();
    return 0;
}

intptr_t ContactListView::OnUnreadChanged(void* context, void*)
{
    static_cast<ContactListView*>(context)->Invalidate(false);
    return 0;
}

void ContactListView::NoteUserCollapse()
{
    if ((m_offlineSection->collapsed != 0) != m_offlineLeftCollapsed)
        m_offlineCollapse.UserToggled();
}

void ContactListView::Populate()
{
    NoteUserCollapse();
    // Rows of contacts still in the group are reused, with their state; the rest go at the end.
    std::map<ContactHandle, SharedHandle<ListItem>> previous;
    for (ContactSection kind : { ContactSection::Nearby, ContactSection::Online, ContactSection::Offline }) {
        ListSection& section = Section(kind);
        for (SharedHandle<ListItem>& row : section.rows)
            previous[ContactRow(row)->Contact()] = row;
        section.rows.clear();
    }

    uint32_t count = 0;
    QV_GetGroupMembers(m_group.Get(), nullptr, nullptr, &count);
    std::vector<ContactHandle> members(count);
    std::vector<int32_t> values(count);
    if (count > 0)
        QV_GetGroupMembers(m_group.Get(), members.data(), values.data(), &count);
    count = std::min<uint32_t>(count, static_cast<uint32_t>(members.size()));
    int lines = ContactRowLines(QV_GetSettingLong(kRowSizeSetting, 1));

    for (uint32_t i = 0; i < count; ++i) {
        ContactData data {};
        data.size = sizeof data;
        QV_GetContactData(members[i], &data);
        if (m_service && data.service != m_service.Get())
            continue;
        SharedHandle<ListItem> row;
        auto found = previous.find(members[i]);
        if (found != previous.end()) {
            row = found->second;
            ContactRow(row)->SetMemberValue(values[i]);
        } else {
            row = SharedHandle<ListItem>::Make<ContactItem>(this, members[i], values[i], lines);
        }
        ContactSection kind = SectionOfContact(data.onlineStatus, values[i], static_cast<uint32_t>(data.blocked), [&] {
            return data.userData && QV_IsContactNearby(data.userData, kNearbyMiles, 0) != 0;
        });
        if (!m_filter.empty() && !ContactRow(row)->MatchesFilter(m_filter.c_str()))
            continue;
        Section(kind).rows.push_back(row);
    }

    // Each row's key is read once, not at every comparison.
    std::vector<std::pair<ContactSortKey, SharedHandle<ListItem>>> keyed;
    for (ContactSection kind : { ContactSection::Nearby, ContactSection::Online, ContactSection::Offline }) {
        auto& rows = Section(kind).rows;
        keyed.clear();
        keyed.reserve(rows.size());
        for (SharedHandle<ListItem>& row : rows)
            keyed.emplace_back(SortKeyOf(row), std::move(row));
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return ContactOrder(a.first, b.first); });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = std::move(keyed[i].second);
    }
    m_needsPopulate = false;
    if (m_offlineCollapse.AfterPopulate(static_cast<int>(m_offlineSection->rows.size())))
        m_offlineSection->collapsed = 1;
    m_offlineLeftCollapsed = m_offlineSection->collapsed != 0;
    Rebuild();
}

LRESULT ContactListView::OnPaint(HWND window)
{
    if (m_needsPopulate)
        Populate();
    return SectionedListControl::OnPaint(window);
}

void ContactListView::PaintItems(HWND window, HDC dc, int reserved, const PAINTSTRUCT* paint)
{
    SectionedListControl::PaintItems(window, dc, reserved, paint);
    if (!m_filter.empty())
        DrawFilter(dc);
}

// The typed text in a box that halves the brightness of what lies under it; the box's corner
// pixels keep their colours, which rounds it by a pixel.
void ContactListView::DrawFilter(HDC dc)
{
    Font* font = GetNormalFont();
    RECT measured {};
    {
        SelectedObject selected(dc, font ? font->Handle() : nullptr);
        DrawTextW(dc, m_filter.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    }
    int width = measured.right - measured.left + 20;
    int height = measured.bottom - measured.top + 10;
    RECT client {};
    GetClientRect(hwnd(), &client);
    int x = (client.right - width) / 2;
    int y = (client.bottom - height) / 2;

    DibSurface surface(width, height);
    if (!surface.Bits())
        return;
    BitmapDC box(dc, surface.Bitmap());
    BitBlt(box.Handle(), 0, 0, width, height, dc, x, y, SRCCOPY);
    GdiFlush();
    const POINT corners[] = { { 0, 0 }, { width - 1, 0 }, { 0, height - 1 }, { width - 1, height - 1 } };
    uint8_t kept[4][3] {};
    for (int i = 0; i < 4; ++i)
        std::copy_n(surface.Pixel(corners[i].x, corners[i].y), 3, kept[i]);
    for (int row = 0; row < height; ++row) {
        uint8_t* bytes = surface.StoredRow(row);
        for (int i = 0; i < width * 3; ++i)
            bytes[i] = static_cast<uint8_t>(bytes[i] / 2);
    }
    for (int i = 0; i < 4; ++i)
        std::copy_n(kept[i], 3, surface.Pixel(corners[i].x, corners[i].y));

    RECT text { 0, 0, width, height };
    {
        SelectedObject selected(box.Handle(), font ? font->Handle() : nullptr);
        SetBkMode(box.Handle(), TRANSPARENT);
        SetTextColor(box.Handle(), GetThemeManager()->CurrentTheme()->HeadingText);
        DrawTextW(box.Handle(), m_filter.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    BitBlt(dc, x, y, width, height, box.Handle(), 0, 0, SRCCOPY);
}

LRESULT ContactListView::OnChar(HWND window, WCHAR character, WORD keyData)
{
    switch (character) {
    case 8:
        if (!m_filter.empty()) {
            m_filter.pop_back();
            Refresh();
        }
        break;
    case 9:
    case 10:
    case 13:
        break;
    case 27:
        m_filter.clear();
        Refresh();
        break;
    default:
        if (m_filter.size() < kFilterLength) {
            m_filter.push_back(character);
            Refresh();
        }
        break;
    }
    return SectionedListControl::OnChar(window, character, keyData);
}

LRESULT ContactListView::OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh)
{
    // Left and Right belong to the tabs above the list: the list goes back to its first row.
    if (down && (key == VK_LEFT || key == VK_RIGHT)) {
        if (ContactList* list = Components().contactList)
            list->PassKeyToTabs(*this, key, keyDataLow, keyDataHigh);
        return 0;
    }
    return SectionedListControl::OnKey(window, key, down, keyDataLow, keyDataHigh);
}

LRESULT ContactListView::OnSize(HWND, UINT, int, int)
{
    Layout();
    Invalidate(false);
    return 0;
}
