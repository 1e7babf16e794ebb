// The notification area: icons added with Shell_NotifyIcon and shell notifications (bubbles)
// added with SHNotificationAdd. Icons show in the navigation bar; a bubble shows as a popup
// over the top of the screen, rendering its HTML, at once or (sent straight to the tray) when
// its icon is tapped.
#pragma once

#include <aygshell.h>

#include <string>
#include <vector>

namespace platform::shell {

class NotificationArea {
public:
    struct Icon {
        HWND hwnd { nullptr };
        UINT id { 0 };
        UINT flags { 0 };
        UINT callback { 0 };
        HICON icon { nullptr };
        std::u16string tip;
    };
    struct Bubble {
        CLSID clsid {};
        DWORD id { 0 };
        DWORD flags { 0 };
        HICON icon { nullptr };
        HWND sink { nullptr };
        LPARAM param { 0 };
        std::u16string title;
        std::u16string html;
        HWND window { nullptr }; // while shown
    };

    static NotificationArea& instance();

    BOOL notify_icon(DWORD message, const NOTIFYICONDATAW& data);
    std::vector<Icon> icons() const { return m_icons; }
    bool tap_icon(HWND hwnd, UINT id);
    // The entries the navigation bar shows: icons, then bubbles waiting in the tray.
    int tray_count() const;
    void tap_tray(int index);
    void draw_tray(HDC dc, int index, const RECT& rect) const;

    LRESULT add(const SHNOTIFICATIONDATA& data);
    LRESULT update(DWORD mask, const SHNOTIFICATIONDATA& data);
    LRESULT remove(const CLSID& clsid, DWORD id);
    const Bubble* find(const CLSID& clsid, DWORD id) const;
    const std::vector<Bubble>& bubbles() const { return m_bubbles; }
    bool open(const CLSID& clsid, DWORD id);
    bool press_button(const CLSID& clsid, DWORD id, const std::u16string& name);
    // Removes every icon and bubble.
    void reset();

private:
    Bubble* find_mutable(const CLSID& clsid, DWORD id);
    void show(Bubble& bubble);
    void hide(Bubble& bubble);
    static LRESULT CALLBACK BubbleProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void bubble_command(HWND window, const std::u16string& name);

    std::vector<Icon> m_icons;
    std::vector<Bubble> m_bubbles;
};

}
