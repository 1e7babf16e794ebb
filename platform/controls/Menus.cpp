// The menu functions of the platform API, over the process's MenuTable.
#include "controls/MenuTable.h"

#include <windows.h>

#include <algorithm>

using platform::controls::Menu;
using platform::controls::MenuItem;
using platform::controls::MenuTable;

namespace {

struct Located {
    Menu* menu { nullptr };
    UINT position { 0 };
    MenuItem* item() const { return menu ? menu->item_at(position) : nullptr; }
};

// Finds an item by command identifier in the menu or, depth first, its submenus. A submenu's
// opener answers to its own identifier (its submenu's handle) when nothing inside does.
Located FindCommand(Menu* menu, UINT id)
{
    for (UINT i = 0; i < menu->items().size(); ++i) {
        MenuItem& item = menu->items()[i];
        if (item.submenu) {
            if (Menu* sub = MenuTable::instance().find(item.submenu)) {
                Located inner = FindCommand(sub, id);
                if (inner.menu)
                    return inner;
            }
        }
        if (item.id == id)
            return { menu, i };
    }
    return { };
}

Located Locate(HMENU handle, UINT item, bool by_position)
{
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return { };
    }
    Located found = by_position ? Located { menu, item } : FindCommand(menu, item);
    if (!found.item()) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return { };
    }
    return found;
}

bool IsSubmenuFor(HMENU submenu, const Menu* host)
{
    Menu* found = MenuTable::instance().find(submenu);
    if (!found || found == host) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return false;
    }
    return true;
}

bool MakeItem(UINT flags, UINT_PTR id_or_submenu, LPCWSTR text, const Menu* host, MenuItem& item)
{
    item.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE);
    if (flags & MF_POPUP) {
        HMENU submenu = reinterpret_cast<HMENU>(id_or_submenu);
        if (!IsSubmenuFor(submenu, host))
            return false;
        item.submenu = submenu;
        // The opener's identifier is its submenu's handle, so a command lookup finds it.
        item.id = static_cast<UINT>(id_or_submenu);
    } else {
        item.id = static_cast<UINT>(id_or_submenu);
    }
    // A text item without text is a separator; a bitmap or owner-drawn item keeps what it
    // was given in place of text.
    if (item.has_text() && !text)
        item.type |= MF_SEPARATOR;
    if (item.has_text())
        item.text = text;
    else if (!item.is_separator())
        item.content = reinterpret_cast<ULONG_PTR>(text);
    item.settle_state();
    return true;
}

// Writes the members `info` names into `item`; false, changing nothing, when a submenu is not a
// menu.
bool ApplyInfo(const MENUITEMINFOW& info, const Menu* host, MenuItem& item)
{
    if ((info.fMask & MIIM_SUBMENU) && info.hSubMenu && !IsSubmenuFor(info.hSubMenu, host))
        return false;
    if (info.fMask & MIIM_TYPE) {
        item.type = info.fType;
        item.text.clear();
        item.content = 0;
        if (item.has_text()) {
            if (info.dwTypeData)
                item.text = info.dwTypeData;
        } else if (!item.is_separator()) {
            item.content = reinterpret_cast<ULONG_PTR>(info.dwTypeData);
        }
    }
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU)
        item.submenu = info.hSubMenu;
    if (info.fMask & MIIM_CHECKMARKS) {
        item.checked_bitmap = info.hbmpChecked;
        item.unchecked_bitmap = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    item.settle_state();
    return true;
}

UINT CopyText(const std::u16string& text, LPWSTR out, UINT capacity)
{
    if (!out || capacity == 0)
        return static_cast<UINT>(text.size());
    UINT n = std::min<UINT>(capacity - 1, static_cast<UINT>(text.size()));
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return n;
}

}

HMENU CreateMenu(void)
{
    return MenuTable::instance().create(false);
}

HMENU CreatePopupMenu(void)
{
    return MenuTable::instance().create(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!MenuTable::instance().destroy(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return MenuTable::instance().find(menu) != nullptr;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem item;
    if (!MakeItem(flags, id_or_submenu, text, menu, item))
        return FALSE;
    menu->insert(static_cast<UINT>(menu->items().size()), std::move(item));
    return TRUE;
}

BOOL InsertMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem item;
    if (!MakeItem(flags & ~MF_BYPOSITION, id_or_submenu, text, menu, item))
        return FALSE;
    if (flags & MF_BYPOSITION) {
        menu->insert(position, std::move(item));
        return TRUE;
    }
    Located at = FindCommand(menu, position);
    if (!at.menu) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    at.menu->insert(at.position, std::move(item));
    return TRUE;
}

BOOL ModifyMenuW(HMENU handle, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCWSTR text)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, position, flags & MF_BYPOSITION);
    if (!at.menu)
        return FALSE;
    MenuItem item;
    if (!MakeItem(flags & ~MF_BYPOSITION, id_or_submenu, text, at.menu, item))
        return FALSE;
    MenuItem* old = at.item();
    if (old->submenu && old->submenu != item.submenu)
        MenuTable::instance().destroy(old->submenu);
    *old = std::move(item);
    return TRUE;
}

BOOL RemoveMenu(HMENU handle, UINT position, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, position, flags & MF_BYPOSITION);
    if (!at.menu)
        return FALSE;
    at.menu->erase(at.position);
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT position, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, position, flags & MF_BYPOSITION);
    if (!at.menu)
        return FALSE;
    HMENU submenu = at.item()->submenu;
    at.menu->erase(at.position);
    if (submenu)
        MenuTable::instance().destroy(submenu);
    return TRUE;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, flags & MF_BYPOSITION);
    if (!at.menu)
        return static_cast<DWORD>(-1);
    MenuItem* found = at.item();
    DWORD previous = found->state & MFS_CHECKED;
    found->state = (found->state & ~MFS_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU handle, UINT item, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, flags & MF_BYPOSITION);
    if (!at.menu)
        return -1;
    MenuItem* found = at.item();
    BOOL previous = static_cast<BOOL>(found->state & MFS_GRAYED);
    found->state &= ~MFS_GRAYED;
    if (flags & (MF_GRAYED | MF_DISABLED))
        found->state |= flags & (MF_GRAYED | MF_DISABLED);
    return previous;
}

// The group runs from the first item to the last in one menu; a group whose ends lie in two
// menus is no group.
BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    bool by_position = flags & MF_BYPOSITION;
    Located from = Locate(handle, first, by_position);
    Located to = Locate(handle, last, by_position);
    if (!from.menu || !to.menu)
        return FALSE;
    if (from.menu != to.menu || from.position > to.position) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool found_check = false;
    for (UINT i = from.position; i <= to.position; ++i) {
        MenuItem& item = from.menu->items()[i];
        if (item.is_separator())
            continue;
        if (by_position ? i == check : item.id == check) {
            item.state |= MFS_CHECKED;
            item.type |= MFT_RADIOCHECK;
            found_check = true;
        } else {
            item.state &= ~MFS_CHECKED;
        }
    }
    return found_check;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, flags & MF_BYPOSITION);
    if (!at.menu)
        return static_cast<UINT>(-1);
    const MenuItem* found = at.item();
    UINT state = found->state | found->type;
    if (found->submenu) {
        Menu* sub = MenuTable::instance().find(found->submenu);
        state |= MF_POPUP | (static_cast<UINT>(sub ? sub->count() : 0) << 8);
    }
    return state;
}

BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL by_position, LPMENUITEMINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, by_position);
    if (!at.menu)
        return FALSE;
    const MenuItem* found = at.item();
    if (info->fMask & MIIM_STATE)
        info->fState = found->state;
    if (info->fMask & MIIM_ID)
        info->wID = found->id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = found->submenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = found->checked_bitmap;
        info->hbmpUnchecked = found->unchecked_bitmap;
    }
    if (info->fMask & MIIM_DATA)
        info->dwItemData = found->data;
    if (info->fMask & MIIM_TYPE) {
        info->fType = found->type;
        // Only a text item's text goes into the caller's buffer; a bitmap or owner-drawn item
        // hands back its handle or value in place of the pointer, and a separator leaves it be.
        if (found->has_text()) {
            info->cch = CopyText(found->text, info->dwTypeData, info->cch);
        } else {
            if (!found->is_separator())
                info->dwTypeData = reinterpret_cast<LPWSTR>(found->content);
            info->cch = 0;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL by_position, LPCMENUITEMINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, by_position);
    if (!at.menu)
        return FALSE;
    return ApplyInfo(*info, at.menu, *at.item());
}

BOOL InsertMenuItemW(HMENU handle, UINT item, BOOL by_position, LPCMENUITEMINFOW info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(MenuTable::instance().mutex());
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    UINT position = item;
    if (!by_position) {
        Located at = FindCommand(menu, item);
        if (!at.menu) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        menu = at.menu;
        position = at.position;
    }
    MenuItem fresh;
    if (!ApplyInfo(*info, menu, fresh))
        return FALSE;
    menu->insert(position, std::move(fresh));
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return menu->count();
}

UINT GetMenuItemID(HMENU handle, int position)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, static_cast<UINT>(position), true);
    if (!at.menu || at.item()->submenu)
        return static_cast<UINT>(-1);
    return at.item()->id;
}

int GetMenuStringW(HMENU handle, UINT item, LPWSTR text, int max, UINT flags)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Located at = Locate(handle, item, flags & MF_BYPOSITION);
    if (!at.menu)
        return 0;
    return static_cast<int>(CopyText(at.item()->text, text, max > 0 ? static_cast<UINT>(max) : 0));
}

HMENU GetSubMenu(HMENU handle, int position)
{
    std::lock_guard lock(MenuTable::instance().mutex());
    Menu* menu = MenuTable::instance().find(handle);
    if (!menu || position < 0)
        return nullptr;
    const MenuItem* item = menu->item_at(static_cast<UINT>(position));
    return item ? item->submenu : nullptr;
}
