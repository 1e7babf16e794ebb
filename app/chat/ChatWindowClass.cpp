#include "ChatWindowClass.h"

#include <toolkit/Window.h>

ChatWindowClass::ChatWindowClass()
    : SingleInstance(Components().chatWindowClass)
{
    WNDCLASSW chat {};
    chat.style = CS_HREDRAW | CS_VREDRAW;
    chat.lpfnWndProc = &ControlWndProc;
    chat.hInstance = GetModuleHandleW(nullptr);
    chat.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    chat.lpszClassName = kName;
    m_registered = RegisterClassW(&chat) != 0;
}

ChatWindowClass::~ChatWindowClass()
{
    if (m_registered)
        UnregisterClassW(kName, GetModuleHandleW(nullptr));
}

LPCWSTR GetChatWindowClassName()
{
    MakeOnce(Components().chatWindowClass);
    return ChatWindowClass::kName;
}
