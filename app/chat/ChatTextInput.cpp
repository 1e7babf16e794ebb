#include "ChatTextInput.h"

#include "ChatWindow.h"

#include <toolkit/EditControl.h>
#include <toolkit/FocusKeys.h>

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/BlankText.h>
#include <common/TextConversion.h>

#include <string>

namespace {

// Every chat input sits on the toolkit's own editor procedure.
WNDPROC g_editProc = nullptr;

}

ChatTextInput::ChatTextInput(HWND chat)
    : m_edit(EditControl::ConstructCapEdit(chat, "type message here"))
{
    SendMessageW(m_edit->hwnd(), EM_LIMITTEXT, kLimit, 0);
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_edit->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChatTextInput::InputProc)));
}

ChatTextInput::~ChatTextInput() = default;

HWND ChatTextInput::hwnd() const
{
    return m_edit->hwnd();
}

void ChatTextInput::SendText(HWND edit)
{
    const int length = GetWindowTextLengthW(edit);
    if (length <= 0)
        return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    // Nothing to read: no empty bubble goes out, and the next message does not start with it.
    if (IsBlank(text)) {
        SetWindowTextW(edit, u"");
        return;
    }
    const std::string body = WideToUtf8(text);
    SetWindowTextW(edit, u"");
    MessageData record {};
    record.size = sizeof record;
    record.mask = kMessageMaskId | kMessageMaskContentType | kMessageMaskBody | kMessageMaskComplete;
    record.id = static_cast<int64_t>(static_cast<uint32_t>(QV_GetLUID()));
    record.contentType = "text/plain";
    record.body = body.data();
    record.bodyLength = static_cast<int32_t>(body.size());
    record.complete = 1;
    OwnedMessage message(QV_CreateMessage(&record));
    if (message)
        SendMessageW(GetParent(edit), ChatWindow::kMessageHandOff, reinterpret_cast<WPARAM>(edit),
                     reinterpret_cast<LPARAM>(message.Get()));
}

LRESULT CALLBACK ChatTextInput::InputProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN) {
        if (wParam == VK_RETURN && !IsKeyHeld(VK_SHIFT) && !IsKeyHeld(VK_CONTROL)) {
            SendText(window);
            return 0;
        }
        // In an empty input the arrows switch the input mode.
        if ((wParam == VK_LEFT || wParam == VK_RIGHT) && GetWindowTextLengthW(window) == 0) {
            SendMessageW(GetParent(window), WM_KEYDOWN, wParam, lParam);
            return 0;
        }
    } else if (message == WM_CHAR && wParam != u'\r' && wParam != u' ') {
        // A sentence's end makes the next word start with a capital.
        if (wParam == u'!' || wParam == u'.' || wParam == u'?')
            SendMessageW(window, CEM_UPCASEALLWORDS, 1, 0);
        else
            PostMessageW(window, CEM_UPCASEALLWORDS, 0, 0);
    }
    return CallWindowProcW(g_editProc, window, message, wParam, lParam);
}
