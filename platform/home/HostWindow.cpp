#include "home/HostWindow.h"

#include "devices/DeviceSimulator.h"

namespace platform::home {

bool HostWindow::CreateHostWindow(LPCWSTR class_name, LPCWSTR title, DWORD style)
{
    WNDCLASSW cls {};
    cls.lpfnWndProc = Procedure;
    cls.lpszClassName = class_name;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (!RegisterClassW(&cls))
        return false;
    RECT area {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    m_window = CreateWindowExW(0, class_name, title, WS_POPUP | WS_VISIBLE | style, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, nullptr, nullptr, nullptr, this);
    return m_window != nullptr;
}

void HostWindow::DestroyHostWindow()
{
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT HostWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(m_window, message, wparam, lparam);
}

void HostWindow::Record(const std::string& text)
{
    DeviceSimulator::Get().Record("home", text);
}

LRESULT CALLBACK HostWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || self->m_window != hwnd)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
    case WM_DESTROY:
        self->Closing();
        PostQuitMessage(0);
        return 0;
    case WM_ERASEBKGND:
        return 1; // Paint covers the whole window
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return self->Handle(message, wparam, lparam);
}

}
