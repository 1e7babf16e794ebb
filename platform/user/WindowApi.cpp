// Classes, creation, the window tree, geometry, text, properties and window longs.
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>

using platform::user::MessageQueue;
using platform::user::Window;
using platform::user::WindowClassTable;
using platform::user::WindowManager;

namespace {

WindowManager& wm()
{
    return WindowManager::instance();
}

int copy_text(const std::u16string& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    int n = std::min(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

bool same_name(const std::u16string& a, LPCWSTR b)
{
    std::u16string other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
        if (up(a[i]) != up(other[i]))
            return false;
    }
    return true;
}

Window* live(HWND hwnd)
{
    Window* w = wm().find(hwnd);
    if (!w || w == wm().desktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w;
}

// The LONG at byte `index` of the window's extra bytes; null when the window is gone or the
// LONG does not fit. Under the window manager's lock.
unsigned char* extra_long(HWND hwnd, int index)
{
    Window* w = live(hwnd);
    if (!w)
        return nullptr;
    if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return nullptr;
    }
    return w->extra.data() + index;
}

}

ATOM RegisterClassW(const WNDCLASSW* window_class)
{
    if (!window_class) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return WindowClassTable::instance().add(*window_class);
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE)
{
    auto cls = WindowClassTable::instance().find(class_name);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (wm().class_in_use(cls.get())) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    return WindowClassTable::instance().remove(class_name);
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR class_name, LPWNDCLASSW out)
{
    auto cls = WindowClassTable::instance().find(class_name);
    if (!cls || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = cls->style;
    out->lpfnWndProc = cls->procedure;
    out->cbClsExtra = cls->class_extra;
    out->cbWndExtra = cls->window_extra;
    out->hInstance = cls->instance;
    out->hIcon = cls->icon;
    out->hCursor = cls->cursor;
    out->hbrBackground = cls->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = class_name;
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size)
{
    auto guard = wm().lock();
    Window* w = live(hwnd);
    if (!w || !w->window_class)
        return 0;
    return copy_text(w->window_class->name, buffer, size);
}

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return wm().create(ex_style, class_name, window_name, style, x, y, width, height, parent, menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd)
{
    return wm().destroy(hwnd);
}

BOOL IsWindow(HWND hwnd)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    return w && !w->destroy_sent;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    Window* p = wm().find(parent);
    if (!w || !p)
        return FALSE;
    for (Window* c = w; c->is_child(); c = c->parent)
        if (c->parent == p)
            return TRUE;
    return FALSE;
}

HWND GetParent(HWND hwnd)
{
    auto guard = wm().lock();
    Window* w = live(hwnd);
    if (!w)
        return nullptr;
    if (w->is_child())
        return w->parent->handle();
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner->handle();
    return nullptr;
}

HWND SetParent(HWND child, HWND new_parent)
{
    auto guard = wm().lock();
    Window* w = live(child);
    Window* p = new_parent ? live(new_parent) : wm().desktop();
    if (!w || !p)
        return nullptr;
    // A window under itself would send every walk up the tree round for ever.
    for (Window* up = p; up; up = up->parent) {
        if (up == w) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND previous = w->parent->handle();
    std::erase(w->parent->children, w);
    w->parent = p;
    p->children.insert(p->children.begin(), w);
    return previous;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle();
    if (relation == GW_OWNER)
        return w->owner ? w->owner->handle() : nullptr;
    if (!w->parent)
        return nullptr;
    const auto& siblings = w->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front()->handle();
    case GW_HWNDLAST:
        return siblings.back()->handle();
    case GW_HWNDNEXT:
        return (it + 1) == siblings.end() ? nullptr : (*(it + 1))->handle();
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : (*(it - 1))->handle();
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetDesktopWindow(void)
{
    return wm().desktop_handle();
}

namespace {

void collect(Window* w, std::vector<HWND>& out)
{
    for (Window* c : w->children) {
        out.push_back(c->handle());
        collect(c, out);
    }
}

}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param)
{
    for (HWND hwnd : wm().top_level_windows())
        if (IsWindow(hwnd) && !callback(hwnd, param))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    std::vector<HWND> all;
    {
        auto guard = wm().lock();
        Window* w = parent ? wm().find(parent) : wm().desktop();
        if (!w)
            return FALSE;
        collect(w, all);
    }
    for (HWND hwnd : all)
        if (IsWindow(hwnd) && !callback(hwnd, param))
            return FALSE;
    return TRUE;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name)
{
    auto guard = wm().lock();
    auto cls = class_name ? WindowClassTable::instance().find(class_name) : nullptr;
    if (class_name && !cls)
        return nullptr;
    for (HWND hwnd : wm().top_level_windows()) {
        Window* w = wm().find(hwnd);
        if (!w || w->destroy_sent)
            continue;
        if (cls && w->window_class != cls)
            continue;
        if (window_name && !same_name(w->text, window_name))
            continue;
        return hwnd;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD process_id)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    if (!w)
        return 0;
    if (process_id)
        *process_id = static_cast<DWORD>(getpid());
    return w == wm().desktop() ? 0 : w->thread_id;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    if (!rect || !wm().window_screen_rect(hwnd, *rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT { 0, 0, w->client_width(), w->client_height() };
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return wm().set_window_pos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    return wm().set_window_pos(hwnd, insert_after, x, y, cx, cy, flags);
}

BOOL BringWindowToTop(HWND hwnd)
{
    return wm().set_window_pos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command)
{
    return wm().show(hwnd, command);
}

BOOL IsWindowVisible(HWND hwnd)
{
    return wm().really_visible(hwnd);
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool was_disabled;
    {
        auto guard = wm().lock();
        Window* w = live(hwnd);
        if (!w)
            return FALSE;
        was_disabled = !w->is_enabled_flag();
        if (was_disabled == !enable)
            return was_disabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable) {
        // Only the disabled window itself loses the focus; a control inside keeps it, so it is
        // still there when the window is enabled again (a message box over it, say).
        if (wm().focus_window() == hwnd)
            wm().set_focus(nullptr);
        if (wm().capture() && wm().is_descendant(hwnd, wm().capture()))
            wm().release_capture();
    }
    wm().send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    return w && w->is_enabled_flag();
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    RECT a { 0, 0, 0, 0 }, b { 0, 0, 0, 0 };
    if (from && !wm().client_screen_rect(from, a))
        return 0;
    if (to && !wm().client_screen_rect(to, b))
        return 0;
    if (from == wm().desktop_handle())
        a = RECT {};
    if (to == wm().desktop_handle())
        b = RECT {};
    int dx = a.left - b.left, dy = a.top - b.top;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    RECT r;
    if (!point || !wm().client_screen_rect(hwnd, r))
        return FALSE;
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    RECT r;
    if (!point || !wm().client_screen_rect(hwnd, r))
        return FALSE;
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    return wm().hit_test(point).hwnd;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    auto guard = wm().lock();
    Window* p = wm().find(parent);
    if (!p)
        return nullptr;
    if (point.x < 0 || point.y < 0 || point.x >= p->client_width() || point.y >= p->client_height())
        return nullptr;
    for (Window* c : p->children)
        if (point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top && point.y < c->rect.bottom)
            return c->handle();
    return parent;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd))
        return FALSE;
    return wm().send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd))
        return 0;
    return static_cast<int>(wm().send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return 0;
    return static_cast<int>(wm().send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace {

std::u16string property_key(LPCWSTR name)
{
    if (IS_INTRESOURCE(name))
        return std::u16string(1, static_cast<char16_t>(reinterpret_cast<uintptr_t>(name))) + u"#atom";
    return std::u16string(name);
}

}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data)
{
    auto guard = wm().lock();
    Window* w = live(hwnd);
    if (!w || !name)
        return FALSE;
    std::u16string key = property_key(name);
    for (auto& [k, v] : w->properties)
        if (k == key) {
            v = data;
            return TRUE;
        }
    w->properties.emplace_back(key, data);
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    if (!w || !name)
        return nullptr;
    std::u16string key = property_key(name);
    for (const auto& [k, v] : w->properties)
        if (k == key)
            return v;
    return nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name)
{
    auto guard = wm().lock();
    Window* w = wm().find(hwnd);
    if (!w || !name)
        return nullptr;
    std::u16string key = property_key(name);
    for (auto it = w->properties.begin(); it != w->properties.end(); ++it)
        if (it->first == key) {
            HANDLE data = it->second;
            w->properties.erase(it);
            return data;
        }
    return nullptr;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    auto guard = wm().lock();
    Window* w = live(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->is_child() ? w->parent->handle() : (w->owner ? w->owner->handle() : nullptr));
    case GWLP_ID:
        return w->control_id;
    case GWLP_USERDATA:
        return w->user_data;
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->ex_style);
    default:
        break;
    }
    if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, w->extra.data() + index, sizeof(value));
    return value;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    LONG_PTR previous = 0;
    DWORD old_style = 0, new_style = 0;
    {
        auto guard = wm().lock();
        Window* w = live(hwnd);
        if (!w)
            return 0;
        switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(w->procedure);
            w->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        case GWLP_ID:
            previous = w->control_id;
            w->control_id = value;
            return previous;
        case GWLP_USERDATA:
            previous = w->user_data;
            w->user_data = value;
            return previous;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(w->ex_style);
            w->ex_style = static_cast<DWORD>(value);
            return previous;
        case GWL_STYLE:
            // Styles are live: WS_DISABLED is the enabled state, WS_VISIBLE the visibility bit.
            // Frame bits take effect at the next SWP_FRAMECHANGED, as on the platform.
            old_style = w->style;
            new_style = static_cast<DWORD>(value);
            w->style = new_style;
            previous = static_cast<LONG>(old_style);
            break;
        default:
            if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            std::memcpy(&previous, w->extra.data() + index, sizeof(previous));
            std::memcpy(w->extra.data() + index, &value, sizeof(value));
            return previous;
        }
    }
    if ((old_style ^ new_style) & WS_DISABLED) {
        if ((new_style & WS_DISABLED) && wm().focus_window() && wm().is_descendant(hwnd, wm().focus_window()))
            wm().set_focus(nullptr);
    }
    return previous;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    if (index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT || index == GWL_USERDATA) {
        // Pointer-sized values go through GetWindowLongPtrW on a 64-bit build.
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (index >= 0) {
        auto guard = wm().lock();
        unsigned char* slot = extra_long(hwnd, index);
        if (!slot)
            return 0;
        LONG value;
        std::memcpy(&value, slot, sizeof(value));
        return value;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    if (index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT || index == GWL_USERDATA) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (index >= 0) {
        auto guard = wm().lock();
        unsigned char* slot = extra_long(hwnd, index);
        if (!slot)
            return 0;
        LONG previous;
        std::memcpy(&previous, slot, sizeof(previous));
        std::memcpy(slot, &value, sizeof(value));
        return previous;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd)
{
    auto guard = wm().lock();
    Window* w = live(hwnd);
    if (!w || !w->is_child())
        return 0;
    return static_cast<int>(w->control_id);
}

HWND GetDlgItem(HWND dialog, int id)
{
    auto guard = wm().lock();
    Window* w = live(dialog);
    if (!w)
        return nullptr;
    for (Window* c : w->children)
        if (static_cast<int>(c->control_id) == id)
            return c->handle();
    return nullptr;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wparam, lparam) : 0;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    return procedure ? procedure(hwnd, message, wparam, lparam) : 0;
}
