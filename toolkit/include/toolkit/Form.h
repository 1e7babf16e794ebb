// The top-level screen of the toolkit: a captioned popup centred over its owner that lays out its
// children, follows the theme's background, brings the input panel and soft keys with it, scrolls
// its content when it is taller than the window, gives the focus back to the control that had it,
// and deletes itself when its window is destroyed.
#pragma once

#include "toolkit/ControlColours.h"
#include "toolkit/LayoutManager.h"
#include "toolkit/Window.h"

#include <api/Types.h>
#include <common/GdiObject.h>

#include <cstdint>
#include <memory>

class Form : public Window {
public:
    // A captioned popup with a system menu.
    static constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | 0x80;

    // Created hidden; Show makes it visible. The owner may be null.
    Form(LPCWSTR title, HWND owner);
    // A form with a style of its own; with WS_CHILD it lives inside `owner` (a page of a host
    // form) and neither centres itself nor hands the front back to its owner when it goes.
    Form(LPCWSTR title, HWND owner, DWORD style);
    // The same form as a window of a class of the caller's (registered with ControlWndProc) and
    // of the caller's initial size.
    Form(LPCWSTR className, LPCWSTR title, HWND owner, DWORD style, int width, int height);
    ~Form() override;

    void Show() override;
    // Repaints the form and all its children, at once when `immediate`.
    virtual void Redraw(bool immediate);
    virtual void Hide();

    HWND owner() const { return m_owner; }

protected:
    LRESULT OnActivate(HWND window, UINT state, HWND other, BOOL minimised) override;
    LRESULT OnCtlColor(HWND window, HDC dc, HWND control, int kind) override;
    LRESULT OnCtlColorEdit(HWND window, HDC dc, HWND control, int kind) override;
    LRESULT OnCtlColorButton(HWND window, HDC dc, HWND control, int kind) override;
    // Deletes the form: nothing may use it after its window is destroyed.
    LRESULT OnDestroy(HWND window) override;
    LRESULT OnEraseBackground(HWND window, HDC dc) override;
    LRESULT OnHotKey(HWND window, int id, UINT modifiers, UINT key) override;
    LRESULT OnNextDlgCtl(HWND window, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSetFocus(HWND window, HWND losing) override;
    LRESULT OnSize(HWND window, UINT type, int width, int height) override;
    LRESULT OnVScroll(HWND window, HWND bar, int code, int position) override;

    // The initialisation that the program's dialog forms share, run from their OnInit: the form
    // fills the screen above the "ok" and "cancel" soft keys of the program's menu bar 103
    // (commands IDOK and IDCANCEL), and the Back key comes to the form as WM_HOTKEY.
    void InitDialogMenuBar();
    // The form's title over it on the navigation bar, as activation shows it.
    void ShowTitleOnNavigationBar();
    // Paints the theme's background over the whole client area, for a form whose children leave
    // some of it bare: the form paints nothing of its own.
    void PaintThemeBackground(HWND window);

    // What subclasses place their controls with.
    std::unique_ptr<LayoutManager> layout;
    // Set by a subclass that builds soft keys; shown and hidden with the form.
    HWND menuBar { nullptr };
    // The main child: inside a margin on every side.
    LayoutSpec contentSpec;
    // Fills the area between the top and bottom rows.
    LayoutSpec spareSpec;
    int32_t rowHeight { 0 };
    int32_t gap { 0 };
    int32_t margin { 0 };

private:
    static intptr_t OnRefresh(void* context, void* parameter);
    void CentreOverOwner();

    Subscription* m_refreshSubscription { nullptr };
    HWND m_owner { nullptr };
    HWND m_lastFocus { nullptr };
    ControlColours m_colours;
    HWND m_sipPref { nullptr };
};

// Shortens a window without repainting it so that it ends where the soft keys begin.
void EndAboveMenuBar(HWND window, HWND menuBar);
