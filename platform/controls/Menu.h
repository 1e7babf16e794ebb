// A menu's items: what CreateMenu, AppendMenuW and their kin edit and what popups show.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace platform::controls {

struct MenuItem {
    UINT type { 0 };  // MFT_ bits: string, separator, radio check, breaks
    UINT state { 0 }; // MFS_ bits: grayed, checked, hilite, default
    UINT id { 0 };
    HMENU submenu { nullptr };
    ULONG_PTR data { 0 };
    // What a bitmap or owner-drawn item shows in place of text: its bitmap, or the owner's value.
    ULONG_PTR content { 0 };
    HBITMAP checked_bitmap { nullptr };
    HBITMAP unchecked_bitmap { nullptr };
    std::u16string text;

    bool is_separator() const;
    bool is_grayed() const;
    bool is_checked() const;
    // Items a user can choose: not separators, not grayed, not submenu openers.
    bool is_choosable() const;
    bool has_text() const;
    // A separator is never chosen, so it always reads grayed and disabled.
    void settle_state();
};

class Menu {
public:
    explicit Menu(bool popup) : m_popup(popup) { }

    bool is_popup() const { return m_popup; }
    std::vector<MenuItem>& items() { return m_items; }
    const std::vector<MenuItem>& items() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }
    MenuItem* item_at(UINT position);
    // Inserts before `position`; a position past the end appends.
    void insert(UINT position, MenuItem item);
    void erase(UINT position);

private:
    bool m_popup { true };
    std::vector<MenuItem> m_items;
};

}
