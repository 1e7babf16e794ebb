// The soft-key bar SHCreateMenuBar makes: a window along the bottom of the screen, owned by a
// form, with two soft keys. A press (a tap, or the F1/F2 soft keys while the bar shows) posts
// WM_COMMAND with the key's command to the owner, or opens the key's popup menu after sending
// the owner WM_INITMENUPOPUP with the command in lParam. The bar answers the toolbar messages
// and SHCMBM_OVERRIDEKEY, after which the key reaches the owner as WM_HOTKEY.
#pragma once

#include <aygshell.h>

#include <map>
#include <string>
#include <vector>

namespace platform::shell {

class MenuBar {
public:
    static HWND Create(SHMENUBARINFO& info);
    static HWND Find(HWND owner);
    static MenuBar* From(HWND bar);

    HWND hwnd() const { return m_hwnd; }
    HWND owner() const { return m_owner; }
    int button_count() const { return static_cast<int>(m_buttons.size()); }
    // The text of soft key 0 (left) or 1 (right) as the bar shows it; empty for a key no visible
    // button takes.
    std::u16string key_text(int slot) const;
    // Presses soft key 0 (left) or 1 (right) as the user would.
    void press(int index);

private:
    struct Button {
        int command { 0 };
        BYTE state { TBSTATE_ENABLED };
        BYTE style { TBSTYLE_BUTTON };
        std::u16string text;
        HMENU popup { nullptr };
    };

    MenuBar(HWND owner) : m_owner(owner) { }
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static void Register();
    bool load(const SHMENUBARINFO& info);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    void paint(HDC dc);
    int index_of_command(int command) const;
    std::vector<int> visible_buttons() const;
    RECT key_rect(int slot) const;
    void on_hotkey(int id, UINT modifiers, UINT key);

    HWND m_hwnd { nullptr };
    HWND m_owner { nullptr };
    HMENU m_menu { nullptr }; // from the resource; destroyed with the bar
    std::vector<Button> m_buttons;
    std::map<UINT, UINT> m_overrides; // key -> SHMBOF_ flags
    int m_pressed { -1 };
};

}
