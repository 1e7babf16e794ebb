// The window of the home screen's process, over the work area: it paints through the subclass
// and ends the process's message loop when it goes. What the home screen does is recorded under
// the simulator's "home".
#pragma once

#include <windows.h>

#include <string>

namespace platform::home {

class HostWindow {
public:
    virtual ~HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND window() const { return m_window; }

protected:
    HostWindow() = default;
    // Registers the class and makes the window.
    bool CreateHostWindow(LPCWSTR class_name, LPCWSTR title, DWORD style);
    // The subclass's destructor calls this first, while its own part still exists.
    void DestroyHostWindow();

    // Messages other than painting and destruction; DefWindowProc unless the subclass takes them.
    virtual LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    virtual void Paint(HDC dc) = 0;
    // Before the window goes, its children still there.
    virtual void Closing() { }

    static void Record(const std::string& text);

    HWND m_window { nullptr };

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
};

}
