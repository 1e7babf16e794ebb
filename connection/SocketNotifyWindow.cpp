#include "SocketNotifyWindow.h"

#include "TcpSocket.h"

#include <common/TextConversion.h>

#include <cstdio>

SocketNotifyWindow& SocketNotifyWindow::Instance()
{
    static SocketNotifyWindow* window = new SocketNotifyWindow();
    if (!IsWindow(window->m_window)) {
        delete window;
        window = new SocketNotifyWindow();
    }
    return *window;
}

SocketNotifyWindow::SocketNotifyWindow()
{
    // Named per module: each module that builds these classes keeps its own window procedure.
    char name[64];
    std::snprintf(name, sizeof name, "QV_SOCKET_NOTIFY_%p", reinterpret_cast<void*>(&SocketNotifyWindow::WindowProc));
    WideString className = Utf8ToWide(name);
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &SocketNotifyWindow::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    m_window = CreateWindowExW(0, className.c_str(), u"", 0, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
}

void SocketNotifyWindow::Post(UINT message, TcpSocket* socket) const
{
    PostMessageW(m_window, message, 0, reinterpret_cast<LPARAM>(socket));
}

void SocketNotifyWindow::Deliver(UINT message, TcpSocket* socket)
{
    switch (message) {
    case kConnected:
        socket->OnConnected();
        break;
    case kReadable:
        socket->Poll();
        break;
    case kDataConnectionUp:
        socket->OnDataConnection(true);
        break;
    case kDataConnectionFailed:
        socket->OnDataConnection(false);
        break;
    case kFailed:
        socket->OnError(0);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK SocketNotifyWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= kConnected && message <= kFailed && lParam) {
        Deliver(message, reinterpret_cast<TcpSocket*>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
