// The menu-bar resource that SHCreateMenuBar reads: its buttons (soft keys) and their popup
// menus, as packed by the resource build step (type RT_MENUBAR).
//
// Packed form, little-endian: u16 version (1 or 2), u16 button count, then per button
//   u16 command id, u16 string id (0: none), [version 2: u16 TBSTATE_ bits,] u16 item count,
//   text, items...
// and per item u16 id, u16 flags (MenuBarItem::kSeparator, kPopup), u16 item count, text,
// items... where a text is u16 length and that many UTF-16 units.
#pragma once

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

struct MenuBarItem {
    static constexpr WORD kSeparator = 1;
    static constexpr WORD kPopup = 2;
    WORD id { 0 };
    WORD flags { 0 };
    std::u16string text;
    std::vector<MenuBarItem> items;
};

struct MenuBarButton {
    WORD command { 0 };
    WORD string_id { 0 };      // the button's text came from this string of the module
    BYTE state { TBSTATE_ENABLED }; // TBSTATE_ bits: a hidden button takes no soft key
    std::u16string text;       // already resolved from the string table when string_id is set
    std::vector<MenuBarItem> items; // a button with items opens this popup menu
};

// The menu bar `id` of `module`; false when missing or malformed.
bool LoadMenuBarResource(HINSTANCE module, WORD id, std::vector<MenuBarButton>& buttons);
bool ParseMenuBarResource(const BYTE* data, size_t size, std::vector<MenuBarButton>& buttons);

}
