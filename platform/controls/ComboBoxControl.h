// The "COMBOBOX" control, drop-down list kind (CBS_DROPDOWNLIST, CBS_HASSTRINGS): a field that
// shows the selected item and a list that drops below it. As on the platform, the height the
// window is given is the height of the dropped list; the window itself keeps the field's
// height. Tap or Enter drops the list; Up/Down move in it, Enter or a tap confirms
// (CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP), Escape or a tap elsewhere cancels.
#pragma once

#include "controls/ComboItems.h"

#include <windows.h>

namespace platform::controls {

class ComboBoxControl {
public:
    static void Register();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static ComboBoxControl* From(HWND hwnd);

    bool dropped() const { return m_list != nullptr; }
    HWND list_window() const { return m_list; }
    int item_height() const { return m_item_height; }
    int field_height() const { return m_item_height + 6; }

private:
    explicit ComboBoxControl(HWND hwnd) : m_hwnd(hwnd) { }
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_list(UINT message, WPARAM wparam, LPARAM lparam);
    void notify(WORD code);
    void drop();
    void close_up(bool accept);
    void select_by_user(int index);
    void paint(HDC dc);
    void paint_list(HDC dc);
    void measure();
    int list_top_item() const;

    HWND m_hwnd { nullptr };
    HWND m_list { nullptr };
    ComboItems m_items;
    HFONT m_font { nullptr };
    int m_item_height { 14 };
    bool m_custom_item_height { false };
    int m_drop_height { 100 };
    int m_drop_selection { -1 }; // selection when the list dropped, for a cancel
    int m_list_top { 0 };        // first item shown in the list
    bool m_focused { false };
    bool m_list_pressed { false };
    bool m_resizing { false };
};

}
