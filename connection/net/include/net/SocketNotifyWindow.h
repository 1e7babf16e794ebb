// The module's hidden window through which socket workers and data-connection threads hand their
// news to the UI thread: every message carries the socket object in lParam and the attempt it
// speaks of in wParam. The UI thread makes it and hands its handle to each thread it starts.
#pragma once

#include <toolkit/Window.h>

class TcpSocket;

class SocketNotifyWindow final : public Window {
public:
    static constexpr UINT kConnected = WM_APP;
    static constexpr UINT kReadable = WM_APP + 1;
    static constexpr UINT kDataConnectionUp = WM_APP + 2;
    static constexpr UINT kDataConnectionFailed = WM_APP + 3;
    static constexpr UINT kFailed = WM_APP + 4;
    static constexpr UINT kLastNotice = WM_APP + 10;

    // UI thread only: made on first use, and again when the window was destroyed.
    static SocketNotifyWindow& Instance();
    // Any thread, with the handle the UI thread took from Instance().
    static void Post(HWND window, UINT message, TcpSocket* socket, uint32_t attempt);
    // Dispatches one notice on the UI thread; news of an attempt since closed or replaced is dropped.
    static void Deliver(UINT message, TcpSocket* socket, uint32_t attempt);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    SocketNotifyWindow();
};
