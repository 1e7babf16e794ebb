// The process's menus by handle. Menu handles are plain numbers, never addresses, so a stale
// handle is recognised instead of touching freed memory.
#pragma once

#include "controls/Menu.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::controls {

class MenuTable {
public:
    static MenuTable& instance();

    // The menus a process may hold at once, as the system's per-process quota of window-manager
    // objects allows; past it a new menu fails with ERROR_NOT_ENOUGH_QUOTA.
    static constexpr size_t kQuota = 10000;

    // Null when the quota is used up.
    HMENU create(bool popup);
    // Null for a handle that is not (or no longer) a menu.
    Menu* find(HMENU menu);
    // Destroys the menu and, recursively, the submenus its items hold.
    bool destroy(HMENU menu);

    // Callers hold this while they read or change a menu.
    std::recursive_mutex& mutex() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
    std::map<uintptr_t, std::unique_ptr<Menu>> m_menus;
    uintptr_t m_next { 0x4d0010 };
};

}
