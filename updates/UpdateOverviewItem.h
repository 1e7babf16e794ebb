// The update plug-in's row on the home window, in a section of its own placed first: what the
// updater is doing, and where the user asks for the download (an update is available) or the
// installation (one is downloaded) by a double tap, the Enter key or the row's menu.
#pragma once

#include <api/Api.h>
#include <api/OwnedSubscription.h>

class UpdateOverviewItem {
public:
    // Shows the change log a new build left, then listens to the rows' events.
    UpdateOverviewItem();
    // Stops listening; a row it showed stays on the home window.
    UpdateOverviewItem(const UpdateOverviewItem&) = delete;
    UpdateOverviewItem& operator=(const UpdateOverviewItem&) = delete;

    // Shows the row, or updates it; both texts are already translated (UTF-8).
    void Show(const char* title, const char* text);
    // Takes the row away; the section stays.
    void Remove();

    // The home window's handle of the row; null when none is shown.
    void* Handle() const { return m_item; }

private:
    static intptr_t OnContextMenu(void* context, void* parameter);
    static intptr_t OnEnterKey(void* context, void* parameter);
    static intptr_t OnLButton(void* context, void* parameter);
    // The change log a new build left, shown once.
    static void ShowChangelog();
    // What a double tap or Enter asks: the download, then the installation.
    static void Act();

    void* m_section { nullptr };
    void* m_item { nullptr };
    OwnedSubscription m_contextMenuSubscription;
    OwnedSubscription m_enterKeySubscription;
    OwnedSubscription m_tapSubscription;
};

// The one row of the plug-in, made on first use: only while the plug-in starts or runs.
UpdateOverviewItem& GetUpdateOverviewItem();
// The row, or null when there is none: what may run while the plug-in stops asks for this one,
// since making the row shows the change log and listens to the home window again.
UpdateOverviewItem* ExistingUpdateOverviewItem();
// Deletes it when it exists (the plug-in stops).
void DeleteUpdateOverviewItem();
