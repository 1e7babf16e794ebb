// The main window's content: the page of the group being shown, placed by the main window's
// layout. It names the root group, the user's contact list, and starts on its page.
#pragma once

#include "shell/ComponentTable.h"

#include <api/Types.h>

#include <windows.h>

class ContactListView;
class LayoutManager;

class ContactList : public SingleInstance<ContactList> {
public:
    ContactList();
    ~ContactList();

    // Shows the page of a group, with the contacts of one service (null: of every service). The
    // page shown for the same group and service is kept as it is.
    void ShowGroup(GroupHandle group, ServiceHandle service);
    // Takes the page out of the main window's layout and deletes it.
    void RemoveCurrentView();
    // Fonts or colours changed: the page lays out and repopulates.
    void RefreshViews();

    ContactListView* CurrentView() const { return m_currentView; }
    // The country flags of the rows' location lines, loaded on first use; null when unavailable.
    HBITMAP FlagStrip();

private:
    LayoutManager* m_layout { nullptr };
    HWND m_mainWindow { nullptr };
    ContactListView* m_currentView { nullptr };
    HBITMAP m_flagStrip { nullptr };
};

// The slot's contact list, made on first call; null when it cannot be made.
ContactList* GetContactList();
