#include "controls/MenuTable.h"

#include <win/errors.h>

namespace platform::controls {

MenuTable& MenuTable::instance()
{
    static MenuTable table;
    return table;
}

HMENU MenuTable::create(bool popup)
{
    std::lock_guard lock(m_mutex);
    if (m_menus.size() >= kQuota) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    uintptr_t value = m_next;
    m_next += 4;
    m_menus.emplace(value, std::make_unique<Menu>(popup));
    return reinterpret_cast<HMENU>(value);
}

Menu* MenuTable::find(HMENU menu)
{
    std::lock_guard lock(m_mutex);
    auto it = m_menus.find(reinterpret_cast<uintptr_t>(menu));
    return it == m_menus.end() ? nullptr : it->second.get();
}

bool MenuTable::destroy(HMENU menu)
{
    std::lock_guard lock(m_mutex);
    auto it = m_menus.find(reinterpret_cast<uintptr_t>(menu));
    if (it == m_menus.end())
        return false;
    std::unique_ptr<Menu> doomed = std::move(it->second);
    m_menus.erase(it);
    for (const MenuItem& item : doomed->items()) {
        if (item.submenu)
            destroy(item.submenu);
    }
    return true;
}

}
