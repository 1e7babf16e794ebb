#include "shell/HotKeys.h"

#include <mutex>
#include <vector>

namespace {

struct Registration {
    HWND hwnd { nullptr };
    int id { 0 };
    UINT modifiers { 0 };
    UINT key { 0 };
};

std::mutex g_mutex;
std::vector<Registration> g_registrations;

}

namespace platform::shell {

bool DeliverHotKey(UINT virtual_key, bool down)
{
    std::vector<Registration> candidates;
    {
        std::lock_guard lock(g_mutex);
        for (auto it = g_registrations.rbegin(); it != g_registrations.rend(); ++it) {
            if (it->key == (virtual_key & 0xFF))
                candidates.push_back(*it);
        }
    }
    for (const Registration& r : candidates) {
        if (!IsWindow(r.hwnd) || !IsWindowVisible(r.hwnd))
            continue;
        if (!down && !(r.modifiers & MOD_KEYUP))
            return true; // the press was taken; so is its release
        UINT modifiers = r.modifiers & ~MOD_KEYUP;
        if (!down)
            modifiers |= MOD_KEYUP;
        PostMessageW(r.hwnd, WM_HOTKEY, static_cast<WPARAM>(r.id), MAKELPARAM(modifiers, virtual_key & 0xFF));
        return true;
    }
    return false;
}

}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtual_key)
{
    if (!hwnd || !IsWindow(hwnd))
        return FALSE;
    std::lock_guard lock(g_mutex);
    for (Registration& r : g_registrations) {
        if (r.hwnd == hwnd && r.id == id) {
            r.modifiers = modifiers;
            r.key = virtual_key & 0xFF;
            return TRUE;
        }
    }
    g_registrations.push_back({ hwnd, id, modifiers, virtual_key & 0xFF });
    return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    std::lock_guard lock(g_mutex);
    for (auto it = g_registrations.begin(); it != g_registrations.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            g_registrations.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}
