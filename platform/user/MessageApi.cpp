// The message queue, sending and posting, timers and keyboard state.
#include "display/Display.h"
#include "kernel/WakeCounter.h"
#include "user/BroadcastChannel.h"
#include "user/InputRouter.h"
#include "user/MessageQueue.h"
#include "user/RegisteredMessages.h"
#include "user/WindowManager.h"

#include <windows.h>

using platform::user::BroadcastChannel;
using platform::user::InputRouter;
using platform::user::MessageQueue;
using platform::user::RegisteredMessages;
using platform::user::Window;
using platform::user::WindowManager;

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    MessageQueue& queue = MessageQueue::current();
    for (bool slept = false;;) {
        uint64_t seen = queue.generation();
        if (queue.take(*msg, hwnd, filter_min, filter_max, true)) {
            if (slept)
                platform::CountWake(msg->message == WM_TIMER ? platform::WakeKind::Timer : platform::WakeKind::Message);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        slept = queue.wait(seen) || slept;
    }
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    MessageQueue& queue = MessageQueue::current();
    platform::display::Display::instance().serve(queue.thread_id());
    return queue.take(*msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage(void)
{
    MessageQueue& queue = MessageQueue::current();
    uint64_t seen = queue.generation();
    MSG msg;
    if (!queue.take(msg, nullptr, 0, 0, false) && queue.wait(seen))
        platform::CountWake(platform::WakeKind::Message);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    MessageQueue& queue = MessageQueue::current();
    MSG msg;
    DWORD status = queue.queued_kinds();
    if (WindowManager::instance().window_to_paint(queue.thread_id(), nullptr))
        status |= QS_PAINT;
    if (queue.take(msg, nullptr, WM_TIMER, WM_TIMER, false))
        status |= QS_TIMER;
    return (status & flags) << 16 | (status & flags);
}

DWORD GetMessagePos(void)
{
    POINT pt = MessageQueue::current().last_message().pt;
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(pt.x)), static_cast<WORD>(static_cast<SHORT>(pt.y))));
}

LONG GetMessageTime(void)
{
    return static_cast<LONG>(MessageQueue::current().last_message().time);
}

namespace {

// A US keypad layout: the character a key makes, unshifted and shifted.
WCHAR character_for(UINT vk, bool shift, bool caps, bool control)
{
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return static_cast<WCHAR>(vk - 'A' + 1);
        bool upper = shift != caps;
        return static_cast<WCHAR>(upper ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        static const char16_t shifted[] = u")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<WCHAR>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
    case VK_TSTAR:
        return u'*';
    case VK_TPOUND:
        return u'#';
    case VK_ADD:
        return u'+';
    case VK_SUBTRACT:
        return u'-';
    case VK_DECIMAL:
        return u'.';
    case VK_DIVIDE:
        return u'/';
    case VK_OEM_1:
        return shift ? u':' : u';';
    case VK_OEM_PLUS:
        return shift ? u'+' : u'=';
    case VK_OEM_COMMA:
        return shift ? u'<' : u',';
    case VK_OEM_MINUS:
        return shift ? u'_' : u'-';
    case VK_OEM_PERIOD:
        return shift ? u'>' : u'.';
    case VK_OEM_2:
        return shift ? u'?' : u'/';
    case VK_OEM_3:
        return shift ? u'~' : u'`';
    case VK_OEM_4:
        return shift ? u'{' : u'[';
    case VK_OEM_5:
        return shift ? u'|' : u'\\';
    case VK_OEM_6:
        return shift ? u'}' : u']';
    case VK_OEM_7:
        return shift ? u'"' : u'\'';
    default:
        return 0;
    }
}

}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return FALSE;
    const auto& keys = MessageQueue::current().key_state();
    bool shift = keys[VK_SHIFT] & 0x80;
    bool control = keys[VK_CONTROL] & 0x80;
    bool caps = keys[VK_CAPITAL] & 0x01;
    WCHAR c = character_for(static_cast<UINT>(msg->wParam), shift, caps, control);
    if (!c)
        return FALSE;
    MSG character = *msg;
    character.message = WM_CHAR;
    character.wParam = c;
    MessageQueue::current().post_front(character);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
        procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto& wm = WindowManager::instance();
    LRESULT result = wm.send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A procedure that ignored WM_PAINT would be asked again forever; the platform
        // validates what it left.
        wm.validate(msg->hwnd, nullptr, false, true);
    }
    return result;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (hwnd == HWND_BROADCAST) {
        BroadcastChannel::instance().post_to_all(message, wparam, lparam);
        return TRUE;
    }
    if (!hwnd)
        return PostThreadMessageW(MessageQueue::current_thread_id(), message, wparam, lparam);
    if (WindowManager::instance().post(hwnd, message, wparam, lparam))
        return TRUE;
    if (!IsWindow(hwnd) && BroadcastChannel::instance().post_to(hwnd, message, wparam, lparam))
        return TRUE; // another process's window
    return FALSE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto queue = thread_id == MessageQueue::current_thread_id() ? MessageQueue::current().shared_from_this()
                                                                : MessageQueue::for_thread(thread_id);
    MSG msg {};
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    if (!queue || !queue->post(msg)) {
        SetLastError(ERROR_INVALID_PARAMETER); // no such thread, or it has ended
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& wm = WindowManager::instance();
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : wm.top_level_windows())
            wm.send(top, message, wparam, lparam);
        return 0;
    }
    return wm.send(hwnd, message, wparam, lparam);
}

BOOL SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto& wm = WindowManager::instance();
    DWORD thread = 0;
    {
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w)
            return FALSE;
        thread = w->thread_id;
    }
    if (thread == MessageQueue::current_thread_id()) {
        wm.send(hwnd, message, wparam, lparam);
        return TRUE;
    }
    return wm.post(hwnd, message, wparam, lparam);
}

void PostQuitMessage(int exit_code)
{
    MessageQueue::current().post_quit(exit_code);
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    return RegisteredMessages::instance().register_name(name);
}

long BroadcastSystemMessage(DWORD, LPDWORD, UINT message, WPARAM wparam, LPARAM lparam)
{
    BroadcastChannel::instance().post_to_all(message, wparam, lparam);
    return 1;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    if (hwnd) {
        auto& wm = WindowManager::instance();
        auto guard = wm.lock();
        Window* w = wm.find(hwnd);
        if (!w || w->destroy_sent) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (w->thread_id != MessageQueue::current_thread_id()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    return MessageQueue::current().set_timer(hwnd, id, elapse, procedure);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    return MessageQueue::current().kill_timer(hwnd, id) ? TRUE : FALSE;
}

SHORT GetKeyState(int virtual_key)
{
    if (virtual_key < 0 || virtual_key > 255)
        return 0;
    uint8_t state = MessageQueue::current().key_state()[virtual_key];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int virtual_key)
{
    return InputRouter::instance().async_key_state(virtual_key);
}

UINT GetDoubleClickTime(void)
{
    return 500;
}
