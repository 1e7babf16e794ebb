// The base of every toolkit window: the object owns one native window, finds itself again through
// the window property "Yarvo", and turns each message into a call of one virtual operation.
#pragma once

#include <windows.h>
#include <aygshell.h>

#include <cstddef>
#include <string>

class Window {
public:
    // Creates the native window (the object is its creation parameter) and gives it the normal font.
    Window(LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
           HINSTANCE instance);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Runs OnInit the first time, then shows the window.
    virtual void Show();
    virtual void OnInit();
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd() const { return m_hwnd; }
    bool initialised() const { return m_initialised; }
    void Invalidate(bool update);
    int GetScrollPos() const;

protected:
    // One operation per message; each default hands the message to DefWindowProcW.
    virtual LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised);
    virtual LRESULT OnChar(HWND window, WCHAR character, WORD keyData);
    virtual LRESULT OnClose(HWND window);
    virtual LRESULT OnCommand(HWND window, WORD id, HWND control, WORD code);
    virtual LRESULT OnContextMenu(HWND window, HWND target, int x, int y);
    virtual LRESULT OnCtlColor(HWND window, HDC dc, HWND control, int kind);
    virtual LRESULT OnCtlColorEdit(HWND window, HDC dc, HWND control, int kind);
    virtual LRESULT OnCtlColorButton(HWND window, HDC dc, HWND control, int kind);
    virtual LRESULT OnDestroy(HWND window);
    virtual LRESULT OnEndSession(HWND window, WPARAM ending);
    virtual LRESULT OnEraseBackground(HWND window, HDC dc);
    virtual LRESULT OnGetDlgCode(HWND window, MSG* message);
    virtual LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key);
    virtual LRESULT OnHScroll(HWND window, HWND bar, int code, int position);
    virtual LRESULT OnKey(HWND window, UINT key, BOOL down, SHORT keyDataLow, WORD keyDataHigh);
    virtual LRESULT OnKillFocus(HWND window, HWND gaining);
    virtual LRESULT OnLButtonDown(HWND window, BOOL doubleClick, int x, int y, UINT keys);
    virtual LRESULT OnLButtonUp(HWND window, int x, int y, UINT keys);
    virtual LRESULT OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnNotify(HWND window, int controlId, NMHDR* header);
    virtual LRESULT OnPaint(HWND window);
    virtual LRESULT OnPrintClient(HWND window, HDC dc, UINT flags);
    virtual LRESULT OnSetFocus(HWND window, HWND losing);
    virtual LRESULT OnSize(HWND window, UINT type, int width, int height);
    virtual LRESULT OnTimer(HWND window, UINT_PTR id);
    virtual LRESULT OnVScroll(HWND window, HWND bar, int code, int position);
    virtual LRESULT OnMouseMove(HWND window, int x, int y, UINT keys);

private:
    HWND m_hwnd { nullptr };
    bool m_initialised { false };
};

// The generic window procedure: binds the object on WM_CREATE and WM_INITDIALOG and hands every
// message to its WindowProc. Also the procedure of other classes of the program.
LRESULT CALLBACK ControlWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The one activation record of the module, handed to the shell on activation and setting changes.
SHACTIVATEINFO& ShellActivateInfo();

// The window's text, at most `limit` characters; empty when there is no window.
std::u16string WindowText(const Window* window, size_t limit);
