#include "ContactList.h"

#include "ContactListView.h"

#include <toolkit/LayoutManager.h>

#include <api/Api.h>

#include <cinttypes>
#include <cstdio>
#include <new>

namespace {

constexpr const char* kLastGroupSetting = "Display/LastSelectedGroup";

}

ContactList::ContactList()
    : SingleInstance(Components().contactList)
    , m_layout(static_cast<LayoutManager*>(QV_GetVariantPtr(kVariantMainLayout)))
    , m_mainWindow(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)))
{
    GroupHandle root = QV_GetGroup(0, 1);
    GroupData names {};
    names.size = sizeof names;
    names.mask = kGroupMaskName | kGroupMaskDescription;
    names.name = QV_GetPhrase("contacts");
    names.description = QV_GetPhrase("contact list");
    QV_SetGroupData(root, &names);
    ShowGroup(root, nullptr);
    QV_ReleaseGroup(root);
}

ContactList::~ContactList()
{
    RemoveCurrentView();
    if (m_flagStrip)
        DeleteObject(m_flagStrip);
}

HBITMAP ContactList::FlagStrip()
{
    if (!m_flagStrip)
        m_flagStrip = QV_GetFlagStripBitmap();
    return m_flagStrip;
}

void ContactList::ShowGroup(GroupHandle group, ServiceHandle service)
{
    if (!group || !m_mainWindow || !m_layout)
        return;
    if (m_currentView && m_currentView->GroupId() == QV_GetGroupID(group) && m_currentView->Service() == service)
        return;
    RemoveCurrentView();
    m_currentView = new ContactListView(m_mainWindow, group, service);
    m_layout->Fill(m_currentView->hwnd());
    m_layout->Layout(true);
    // The page takes the keyboard focus until the tabs above it do.
    PostMessageW(m_mainWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_currentView->hwnd()), 1);
    m_currentView->Refresh();
    GroupData data {};
    data.size = sizeof data;
    QV_GetGroupData(group, &data);
    if (data.id != 0) {
        char text[32] {};
        std::snprintf(text, sizeof text, "%" PRId64, data.id);
        QV_SetSettingString(kLastGroupSetting, text);
    }
}

void ContactList::RemoveCurrentView()
{
    if (!m_currentView)
        return;
    // The layout must never hold the window of a deleted page.
    if (m_layout)
        m_layout->Remove(m_currentView->hwnd());
    delete m_currentView;
    m_currentView = nullptr;
}

void ContactList::RefreshViews()
{
    if (m_layout)
        m_layout->Layout(true);
    if (m_currentView)
        m_currentView->Refresh();
}

ContactList* GetContactList()
{
    ContactList*& slot = Components().contactList;
    if (!slot)
        slot = new (std::nothrow) ContactList();
    return slot;
}
