// The main window's content: the tab strip along its top and, below it, the page of the chosen
// tab, the home page or the page of a group, placed by the main window's layout. It names the root
// group, the user's contact list, and starts on the home page.
#pragma once

#include "shell/ComponentTable.h"

#include <api/Types.h>
#include <common/GdiObject.h>

#include <cstdint>
#include <memory>
#include <windows.h>

class ContactListView;
class ContactTabStrip;
class LayoutManager;
class ListControl;
class OverviewWindow;

class ContactList : public SingleInstance<ContactList> {
public:
    ContactList();
    ~ContactList();

    // Shows the page of a group, with the contacts of one service (null: of every service). The
    // page shown for the same group and service is kept as it is.
    void ShowGroup(GroupHandle group, ServiceHandle service);
    // Shows the home page, made the first time it is shown and kept from then on.
    void ShowOverview();
    // Takes a group's page out of the main window's layout and deletes it; hides the home page.
    void RemoveCurrentView();
    // Fonts or colours changed: the page lays out and repopulates.
    void RefreshViews();
    // A page's Left or Right key, for the tabs to switch pages; the page goes back to its first
    // row. The key is posted: the switch may delete the page that passes it on.
    void PassKeyToTabs(ListControl& page, UINT key, SHORT keyDataLow, WORD keyDataHigh);
    // Gives the keyboard focus to the page shown, after a page change has given it to the tabs.
    void FocusPage();

    // The group's page shown, or null while the home page is.
    ContactListView* CurrentView() const { return m_currentView.get(); }
    OverviewWindow* Overview() const { return m_overview.get(); }
    ContactTabStrip* TabStrip() const { return m_tabStrip.get(); }
    // The country flags of the rows' location lines, loaded on first use; null when unavailable.
    HBITMAP FlagStrip();

private:
    // Keeps the keyboard focus on the tabs after a page change.
    void FocusTabStrip();
    // "Contact/Properties": a new profile window for the contact, owned by the active window.
    static intptr_t OnContactProperties(void* context, void* parameter);

    std::unique_ptr<ContactTabStrip> m_tabStrip;
    LayoutManager* m_layout { nullptr };
    HWND m_mainWindow { nullptr };
    std::unique_ptr<ContactListView> m_currentView;
    std::unique_ptr<OverviewWindow> m_overview;
    GdiObject m_flagStrip;
};

// The slot's contact list, made on first call; null when it cannot be made.
ContactList* GetContactList();
