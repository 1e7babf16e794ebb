#include "ContactList.h"

#include "ContactListView.h"
#include "ContactProfileWindow.h"
#include "ContactTabStrip.h"
#include "OverviewWindow.h"

#include <toolkit/LayoutManager.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/HomeWindow.h>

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
    const OwnedGroup root(QV_GetGroup(0, 1));
    GroupData names {};
    names.size = sizeof names;
    names.mask = kGroupMaskName | kGroupMaskDescription;
    names.name = QV_GetPhrase("contacts");
    names.description = QV_GetPhrase("contact list");
    QV_SetGroupData(root.Get(), &names);
    QV_RegisterFunction(kFunctionContactProperties, &ContactList::OnContactProperties, this);
    if (!m_mainWindow || !m_layout)
        return;

    m_tabStrip = std::make_unique<ContactTabStrip>(m_mainWindow);
    ThemeManager* themes = GetThemeManager();
    m_layout->AddTopRow(m_tabStrip->hwnd(), themes && themes->CurrentTheme() ? themes->CurrentTheme()->TabHeight() : 0);
    m_tabStrip->Rebuild();
    ShowOverview();
    // The home page starts with the keyboard focus, on its first row under the first heading.
    m_overview->SetSelection(1);
    PostMessageW(m_mainWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_overview->hwnd()), 1);
}

ContactList::~ContactList()
{
    QV_UnregisterFunction(kFunctionContactProperties);
    if (m_overview) {
        if (m_layout)
            m_layout->Remove(m_overview->hwnd());
        m_overview.reset();
    }
    if (m_tabStrip) {
        if (m_layout)
            m_layout->Remove(m_tabStrip->hwnd());
        m_tabStrip.reset();
    }
    RemoveCurrentView();
}

intptr_t ContactList::OnContactProperties(void* context, void* parameter)
{
    HWND owner = GetActiveWindow();
    if (!owner)
        owner = static_cast<ContactList*>(context)->m_mainWindow;
    if (parameter)
        ContactProfileWindow::Open(static_cast<ContactHandle>(parameter), owner);
    return 0;
}

HBITMAP ContactList::FlagStrip()
{
    if (!m_flagStrip)
        m_flagStrip.Reset(QV_GetFlagStripBitmap());
    return m_flagStrip.Bitmap();
}

void ContactList::ShowGroup(GroupHandle group, ServiceHandle service)
{
    if (!group || !m_mainWindow || !m_layout)
        return;
    if (m_currentView && m_currentView->GroupId() == QV_GetGroupID(group) && m_currentView->Service() == service)
        return;
    RemoveCurrentView();
    m_currentView = std::make_unique<ContactListView>(m_mainWindow, group, service);
    m_layout->Fill(m_currentView->hwnd());
    m_layout->Layout(true);
    FocusTabStrip();
    m_currentView->Refresh();
    GroupData data = GroupDataOf(group);
    if (data.id != 0) {
        char text[32] {};
        std::snprintf(text, sizeof text, "%" PRId64, data.id);
        QV_SetSettingString(kLastGroupSetting, text);
    }
}

void ContactList::ShowOverview()
{
    if (!m_mainWindow || !m_layout)
        return;
    // The home page already shown stays as it is, the keys where the user left them: the tabs
    // choose it again whenever groups or accounts change.
    if (!m_currentView && m_overview && IsWindowVisible(m_overview->hwnd())) {
        m_overview->Refresh();
        return;
    }
    RemoveCurrentView();
    if (!m_overview)
        m_overview = std::make_unique<OverviewWindow>(m_mainWindow);
    ShowWindow(m_overview->hwnd(), SW_SHOWNORMAL);
    m_layout->Fill(m_overview->hwnd());
    m_layout->Layout(true);
    FocusTabStrip();
    m_overview->Refresh();
}

void ContactList::PassKeyToTabs(ListControl& page, UINT key, SHORT keyDataLow, WORD keyDataHigh)
{
    if (!page.GetRows().empty()) {
        page.SetSelection(0);
        page.EnsureVisible(0);
    }
    page.Invalidate(false);
    if (m_tabStrip)
        PostMessageW(m_tabStrip->hwnd(), WM_KEYDOWN, key, MAKELPARAM(static_cast<WORD>(keyDataLow), keyDataHigh));
}

void ContactList::FocusTabStrip()
{
    if (m_tabStrip)
        PostMessageW(m_mainWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_tabStrip->hwnd()), 1);
}

void ContactList::FocusPage()
{
    // Posted as the tabs' own focus is, and so taken after it.
    HWND page = m_currentView ? m_currentView->hwnd() : m_overview ? m_overview->hwnd() : nullptr;
    if (page && m_mainWindow)
        PostMessageW(m_mainWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(page), 1);
}

void ContactList::RemoveCurrentView()
{
    if (m_currentView) {
        // The layout must never hold the window of a deleted page.
        if (m_layout)
            m_layout->Remove(m_currentView->hwnd());
        m_currentView.reset();
    }
    if (m_overview)
        ShowWindow(m_overview->hwnd(), SW_HIDE);
}

void ContactList::RefreshViews()
{
    if (m_tabStrip && m_layout) {
        // The tab height follows the theme and the font.
        m_layout->Remove(m_tabStrip->hwnd());
        ThemeManager* themes = GetThemeManager();
        m_layout->AddTopRow(m_tabStrip->hwnd(), themes && themes->CurrentTheme() ? themes->CurrentTheme()->TabHeight() : 0);
        m_tabStrip->Rebuild();
    }
    if (m_layout)
        m_layout->Layout(true);
    if (m_currentView)
        m_currentView->Refresh();
    if (m_overview)
        m_overview->Refresh();
}

ContactList* GetContactList()
{
    ContactList*& slot = Components().contactList;
    if (!slot)
        slot = new (std::nothrow) ContactList();
    return slot;
}
