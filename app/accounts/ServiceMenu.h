// The popup menu of one service: sign it (or every service) in with a presence, sign it out,
// edit it or remove it. The caller builds the menu, runs it and hands the chosen id to Execute.
#pragma once

#include <api/Types.h>

#include <windows.h>

#include <cstdint>

class ServiceMenu {
public:
    // `service` is borrowed: the caller keeps it valid while the menu is in use.
    ServiceMenu(ServiceHandle service, bool allowAllServices);

    // A new popup menu, which the caller runs and destroys; null when no menu can be made.
    HMENU Build();
    // Carries out a command id the popup returned; true when it was one of this menu's. The edit
    // entry ("sign in as", "edit service") opens the service's settings.
    bool Execute(UINT id);
    // The service's settings window, or for a bridge not in effect the add-service wizard; the
    // presence is the one to sign in with.
    static void OpenSettings(ServiceHandle service, int32_t presence);

private:
    enum Position : int { kOwnFirst = 0, kAllFirst = 5, kEdit = 10, kRemove = 11, kIdCount = 12 };

    HMENU BuildPresences(int first, int32_t checkedPresence);
    static intptr_t SetPresence(ServiceHandle service, int32_t presence);

    uint32_t m_ids[kIdCount] {};
    ServiceHandle m_service { nullptr };
    bool m_allowAllServices { false };
};
