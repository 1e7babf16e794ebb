// The contact list's page for one group: the group's members in the sections GROUP (a group
// chat's own row), NEARBY, ONLINE and OFFLINE, each in a fixed order, rebuilt lazily before the
// next paint when contacts, the group or the filter change, with sections collapsed as the user
// left them and rows filtered by what the user types.
#pragma once

#include "ContactOrder.h"

#include <toolkit/SectionedListControl.h>

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <common/TextConversion.h>

class ContactItem;

class ContactListView : public SectionedListControl {
public:
    static constexpr size_t kFilterLength = 16;

    ContactListView(HWND parent, GroupHandle group, ServiceHandle service);
    ~ContactListView() override;

    // Marks the view for repopulation before its next paint.
    void Refresh() override;
    void PaintItems(HWND window, HDC dc, int reserved, const PAINTSTRUCT* paint) override;
    int ReservedBottom() override;

    int64_t GroupId() const { return m_groupId; }
    GroupHandle Group() const { return m_group.Get(); }
    ServiceHandle Service() const { return m_service.Get(); }
    const WideString& Filter() const { return m_filter; }
    bool NeedsPopulate() const { return m_needsPopulate; }
    ListSection& Section(ContactSection section);

protected:
    LRESULT OnChar(HWND window, WCHAR character, WORD keyData) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;
    LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh) override;
    LRESULT OnPaint(HWND window) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;

private:
    void Populate();
    // The typed text changed: the next population selects the first contact it keeps.
    void FilterChanged();
    void SelectFirstContact();
    void NoteUserCollapse();
    void DrawFilter(HDC dc);
    SharedHandle<ListSection> MakeSection(const char* key, const char* titleKey);
    static intptr_t OnUnreadChanged(void* context, void* parameter);

    OwnedGroup m_group;
    OwnedService m_service;
    int64_t m_groupId { 0 };
    bool m_needsPopulate { true };
    OfflineAutoCollapse m_offlineCollapse;
    // The OFFLINE section's state as the last population left it: any other state is the user's.
    bool m_offlineLeftCollapsed { false };
    SharedHandle<ListSection> m_groupSection;
    SharedHandle<ListSection> m_nearbySection;
    SharedHandle<ListSection> m_onlineSection;
    SharedHandle<ListSection> m_offlineSection;
    WideString m_filter;
    bool m_filterChanged { false };
    OwnedSubscription m_groupSubscription;
    OwnedSubscription m_unreadSubscription;
};
