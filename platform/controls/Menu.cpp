#include "controls/Menu.h"

#include <win/controls.h>

namespace platform::controls {

bool MenuItem::is_separator() const
{
    return (type & MFT_SEPARATOR) != 0;
}

bool MenuItem::is_grayed() const
{
    return (state & MFS_GRAYED) != 0;
}

bool MenuItem::is_checked() const
{
    return (state & MFS_CHECKED) != 0;
}

bool MenuItem::is_choosable() const
{
    return !is_separator() && !is_grayed() && submenu == nullptr;
}

bool MenuItem::has_text() const
{
    return !(type & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
}

void MenuItem::settle_state()
{
    if (is_separator())
        state |= MFS_GRAYED;
}

MenuItem* Menu::item_at(UINT position)
{
    if (position >= m_items.size())
        return nullptr;
    return &m_items[position];
}

void Menu::insert(UINT position, MenuItem item)
{
    if (position >= m_items.size())
        m_items.push_back(std::move(item));
    else
        m_items.insert(m_items.begin() + position, std::move(item));
}

void Menu::erase(UINT position)
{
    if (position < m_items.size())
        m_items.erase(m_items.begin() + position);
}

}
