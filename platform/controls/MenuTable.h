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
