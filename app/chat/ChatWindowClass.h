// The window class of every chat window, registered by the first chat window and kept in the
// component table until shutdown, when it is unregistered again.
#pragma once

#include "shell/ComponentTable.h"

#include <windows.h>

class ChatWindowClass : public SingleInstance<ChatWindowClass> {
public:
    static constexpr const char16_t* kName = u"QV_CHATWINDOW";

    ChatWindowClass();
    ~ChatWindowClass();

    bool IsRegistered() const { return m_registered; }

private:
    bool m_registered { false };
};

// The class name for a new chat window; the class is registered on the first call.
LPCWSTR GetChatWindowClassName();
