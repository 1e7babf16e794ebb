#include <net/SocketNotifyWindow.h>

#include <net/TcpSocket.h>

#include <toolkit/ControlWindowClass.h>

SocketNotifyWindow& SocketNotifyWindow::Instance()
{
    static SocketNotifyWindow* window = new SocketNotifyWindow();
    if (!IsWindow(window->hwnd())) {
        delete window;
        window = new SocketNotifyWindow();
    }
    return *window;
}

SocketNotifyWindow::SocketNotifyWindow()
    : Window(GetControlWindowClass().Name(), u"", 0, 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr))
{
}

void SocketNotifyWindow::Post(HWND window, UINT message, TcpSocket* socket, uint32_t attempt)
{
    PostMessageW(window, message, attempt, reinterpret_cast<LPARAM>(socket));
}

void SocketNotifyWindow::Deliver(UINT message, TcpSocket* socket, uint32_t attempt)
{
    if (!socket->IsCurrentAttempt(attempt))
        return;
    switch (message) {
    case kConnected:
        socket->OnConnected();
        break;
    case kReadable:
        socket->Poll();
        break;
    case kDataConnectionUp:
        socket->TakeDataConnection();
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

LRESULT SocketNotifyWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= kConnected && message <= kFailed && lParam) {
        Deliver(message, reinterpret_cast<TcpSocket*>(lParam), static_cast<uint32_t>(wParam));
        return 0;
    }
    return Window::WindowProc(window, message, wParam, lParam);
}
