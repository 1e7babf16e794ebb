// The modal popup TrackPopupMenuEx shows: one window per open level (submenus open beside
// their item), chosen by stylus or keys. Up/Down move, Right or Enter on a submenu item opens
// it, Left or Escape closes a level, Enter or a tap chooses; a tap outside every level
// dismisses the menu. On a keypad phone the first item is lit from the start, and Back closes a
// level as Escape does.
#pragma once

#include "controls/Menu.h"

#include <windows.h>

#include <vector>

namespace platform::controls {

class PopupMenu {
public:
    PopupMenu(HMENU menu, HWND owner);
    ~PopupMenu();

    // Runs the modal loop; the chosen command, or 0 when dismissed.
    // `init_param` is the lParam of the WM_INITMENUPOPUP the owner gets first.
    UINT track(int x, int y, UINT flags, LPARAM init_param = 0);

    static PopupMenu* Current();
    int level_count() const { return static_cast<int>(m_levels.size()); }
    HWND level_window(int level) const;
    // The texts of a level's items in order ("" for a separator).
    std::vector<std::u16string> item_texts(int level) const;
    // The command ids of a level's items in order (0 for separators and submenus).
    std::vector<UINT> item_ids(int level) const;
    // The MFS_ state bits of a level's items in order (checked, grayed).
    std::vector<UINT> item_states(int level) const;
    // The screen rectangle of an item of a level, for tests that tap it.
    bool item_screen_rect(int level, int position, RECT& rect) const;
    // Chooses (or opens) an item of the innermost level as a tap would.
    void choose(int position);
    void dismiss();

    static int ItemHeight(const MenuItem& item);

private:
    struct Level {
        HMENU menu { nullptr };
        std::vector<MenuItem> items;
        HWND window { nullptr };
        int highlight { -1 };
        int width { 0 };
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static void Register();
    LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    bool open_level(HMENU menu, int x, int y, UINT flags);
    void close_level();
    void paint(const Level& level, HDC dc);
    int item_top(const Level& level, int position) const;
    int hit_item(const Level& level, POINT client) const;
    int level_of(HWND hwnd) const;
    void move_highlight(int delta);
    void on_key(int key);
    void activate(int position);
    void on_stylus(UINT message, POINT screen);

    HMENU m_menu { nullptr };
    HWND m_owner { nullptr };
    std::vector<Level> m_levels;
    UINT m_result { 0 };
    bool m_done { false };
    bool m_pressed { false };
    PopupMenu* m_outer { nullptr };
};

}
