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
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kRootGroup = 0;

std::string CollapsedSetting(const std::string& key)
{
    return "Clist/Groups/" + key + "/Collapsed";
}

ContactItem* ContactRow(const SharedHandle<ListItem>& row)
{
    return static_cast<ContactItem*>(row.Get());
}

// An object rather than a function, so that the sort of a thousand rows inlines its comparisons.
constexpr auto ByHandle = [](const std::pair<ContactHandle, size_t>& a, const std::pair<ContactHandle, size_t>& b) {
    return std::less<ContactHandle>()(a.first, b.first);
};

// Sorts a section whose rows from `joined` on came since the last sort. The rows before them were
// in order then and stay so unless a name changed: the others only join them.
void SortJoined(std::deque<SharedHandle<ListItem>>& rows, size_t joined)
{
    auto before = [](const SharedHandle<ListItem>& a, const SharedHandle<ListItem>& b) {
        return ContactRow(a)->SortKey() < ContactRow(b)->SortKey();
    };
    const auto middle = rows.begin() + static_cast<ptrdiff_t>(joined);
    if (!std::is_sorted(rows.begin(), middle, before)) {
        std::sort(rows.begin(), rows.end(), before);
        return;
    }
    std::sort(middle, rows.end(), before);
    std::inplace_merge(rows.begin(), middle, rows.end(), before);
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
    m_groupSubscription.Reset(QV_GroupSubscribe(&CallSubscriber<ContactListView, &ContactListView::Refresh>,
                                                m_group.Get(), this));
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
    m_paintedRows.clear();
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
    // Every refresh asks for a paint, even with one asked for already: the view may have been
    // made valid since without a paint (the layout that placed it), and a flag left waiting
    // for a paint that never comes keeps what the user types out of the list.
    m_needsPopulate = true;
    Invalidate(false);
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
    constexpr ContactSection kKinds[] = { ContactSection::Nearby, ContactSection::Online, ContactSection::Offline };
    constexpr size_t kKindCount = std::size(kKinds);
    // Rows of contacts still in the group are reused, with their state and in their order; new
    // rows and rows that change section join theirs in order.
    struct Placement {
        ContactHandle contact { nullptr };
        SharedHandle<ListItem> row;
        size_t shownIn { kKindCount };
        size_t placedIn { kKindCount };
    };
    std::vector<Placement> placements;
    size_t shownEnd[kKindCount] {};
    for (size_t kind = 0; kind < kKindCount; ++kind) {
        ListSection& section = Section(kKinds[kind]);
        for (SharedHandle<ListItem>& row : section.rows)
            placements.push_back({ ContactRow(row)->Contact(), std::move(row), kind, kKindCount });
        shownEnd[kind] = placements.size();
        section.rows.clear();
    }
    // The shown rows by contact, for the members to find theirs.
    std::vector<std::pair<ContactHandle, size_t>> byContact(placements.size());
    for (size_t i = 0; i < byContact.size(); ++i)
        byContact[i] = { placements[i].contact, i };
    std::sort(byContact.begin(), byContact.end(), ByHandle);

    uint32_t count = 0;
    QV_GetGroupMembers(m_group.Get(), nullptr, nullptr, &count);
    std::vector<ContactHandle> members(count);
    std::vector<int32_t> values(count);
    if (count > 0)
        QV_GetGroupMembers(m_group.Get(), members.data(), values.data(), &count);
    count = std::min<uint32_t>(count, static_cast<uint32_t>(members.size()));
    int lines = ContactRowLines(QV_GetSettingLong(kSettingListSize, 1));

    std::vector<size_t> arrived[kKindCount];
    for (uint32_t i = 0; i < count; ++i) {
        ContactData data = ContactDataOf(members[i]);
        if (m_service && data.service != m_service.Get())
            continue;
        auto found = std::lower_bound(byContact.begin(), byContact.end(), std::make_pair(members[i], size_t { 0 }), ByHandle);
        size_t at = 0;
        if (found != byContact.end() && found->first == members[i]) {
            at = found->second;
            ContactRow(placements[at].row)->SetMemberValue(values[i]);
        } else {
            at = placements.size();
            placements.push_back({ members[i], SharedHandle<ListItem>::Make<ContactItem>(this, members[i], values[i], lines), kKindCount, kKindCount });
        }
        Placement& placement = placements[at];
        ContactSection kind = SectionOfContact(data.onlineStatus, values[i], static_cast<uint32_t>(data.blocked), [&] {
            return data.userData && QV_IsContactNearby(data.userData, kNearbyMiles, 0) != 0;
        });
        if (placement.placedIn != kKindCount
            || (!m_filter.empty() && !ContactRow(placement.row)->MatchesFilter(m_filter.c_str())))
            continue;
        placement.placedIn = static_cast<size_t>(kind);
        if (placement.shownIn != placement.placedIn)
            arrived[placement.placedIn].push_back(at);
    }

    for (size_t kind = 0; kind < kKindCount; ++kind) {
        auto& section = Section(kKinds[kind]).rows;
        for (size_t at = kind == 0 ? 0 : shownEnd[kind - 1]; at < shownEnd[kind]; ++at)
            if (placements[at].placedIn == kind)
                section.push_back(std::move(placements[at].row));
        const size_t kept = section.size();
        for (size_t at : arrived[kind])
            section.push_back(std::move(placements[at].row));
        SortJoined(section, kept);
    }
    m_needsPopulate = false;
    if (m_offlineCollapse.AfterPopulate(static_cast<int>(m_offlineSection->rows.size())))
        m_offlineSection->collapsed = 1;
    m_offlineLeftCollapsed = m_offlineSection->collapsed != 0;
    Rebuild();
    if (m_filterChanged) {
        m_filterChanged = false;
        if (!m_filter.empty())
            SelectFirstContact();
    }
}

void ContactListView::FilterChanged()
{
    m_filterChanged = true;
    Refresh();
}

// Typing narrows the list under the selection: left on a header, the action key would fold the
// section away rather than act on the contact the user was after.
void ContactListView::SelectFirstContact()
{
    for (size_t at = 0; at < m_rows.size(); ++at) {
        if (dynamic_cast<ContactItem*>(m_rows[at].Get())) {
            SetSelection(static_cast<int>(at));
            EnsureVisible(static_cast<int>(at));
            return;
        }
    }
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

namespace {

// The box around the typed text, in the list's font.
SIZE FilterBoxSize(HDC dc, const WideString& filter)
{
    Font* font = GetNormalFont();
    RECT measured {};
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    DrawTextW(dc, filter.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return SIZE { measured.right - measured.left + 20, measured.bottom - measured.top + 10 };
}

// The strip's room above and below the box.
int FilterStripGap(int boxHeight)
{
    return boxHeight / 4;
}

}

// The strip along the bottom that shows the typed text, none without any: the rows scroll to end
// above it, so it covers none of them.
int ContactListView::ReservedBottom()
{
    if (m_filter.empty())
        return 0;
    HDC dc = GetDC(hwnd());
    const SIZE box = FilterBoxSize(dc, m_filter);
    ReleaseDC(hwnd(), dc);
    return box.cy + 2 * FilterStripGap(box.cy);
}

// The typed text in a box on the strip's background, halving the brightness of what lies under
// it; the box's corner pixels keep their colours, which rounds it by a pixel.
void ContactListView::DrawFilter(HDC dc)
{
    const SIZE size = FilterBoxSize(dc, m_filter);
    const int width = size.cx;
    const int height = size.cy;
    RECT client {};
    GetClientRect(hwnd(), &client);
    const int stripTop = client.bottom - height - 2 * FilterStripGap(height);
    DrawBackground(dc, client.left, stripTop, client.right, client.bottom);
    int x = (client.right - width) / 2;
    int y = stripTop + FilterStripGap(height);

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

    Font* font = GetNormalFont();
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
            FilterChanged();
        }
        break;
    case 9:
    case 10:
    case 13:
        break;
    case 27:
        m_filter.clear();
        FilterChanged();
        break;
    default:
        if (m_filter.size() < kFilterLength) {
            m_filter.push_back(character);
            FilterChanged();
        }
        break;
    }
    return SectionedListControl::OnChar(window, character, keyData);
}

LRESULT ContactListView::OnHotKey(HWND window, int id, UINT modifiers, UINT key)
{
    // Back takes back the last key typed, as it erases in a text field; with nothing typed it
    // goes back as anywhere else.
    if (key != VK_TBACK || m_filter.empty())
        return SectionedListControl::OnHotKey(window, id, modifiers, key);
    if (!(modifiers & MOD_KEYUP)) {
        m_filter.pop_back();
        FilterChanged();
    }
    return 0;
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
