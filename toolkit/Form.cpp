#include "toolkit/Form.h"

#include "toolkit/BufferedPaint.h"
#include "toolkit/ControlWindowClass.h"
#include "toolkit/ControlColours.h"
#include "toolkit/FontCache.h"
#include "toolkit/DialogMenuBar.h"
#include "toolkit/ThemeManager.h"

#include <api/Api.h>

#include <algorithm>

namespace {

constexpr const char* kAlwaysOnTopSetting = "Display/AlwaysOnTop";
constexpr int kLinePixels = 15;
constexpr int kTitleChars = 127;

using NavBarTextProc = BOOL (*)(HWND, LPCWSTR);

// Older shells lack the navigation bar text; it is looked up each time.
void SetNavigationBarText(HWND requester, LPCWSTR text)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    if (!shell)
        return;
    if (auto proc = reinterpret_cast<NavBarTextProc>(GetProcAddressW(shell, u"SHSetNavBarText")))
        proc(requester, text);
    FreeLibrary(shell);
}

}

Form::Form(LPCWSTR title, HWND owner)
    : Form(title, owner, kPopupStyle)
{
}

Form::Form(LPCWSTR title, HWND owner, DWORD style)
    : Form(GetControlWindowClass().Name(), title, owner, style, 500, 425)
{
}

Form::Form(LPCWSTR className, LPCWSTR title, HWND owner, DWORD style, int width, int height)
    : Window(className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, GetModuleHandleW(nullptr))
    , m_owner((style & WS_CHILD) ? nullptr : owner)
{
    layout = std::make_unique<LayoutManager>(*this);
    rowHeight = GetLineHeight() * 4 / 3;
    gap = rowHeight / 5;
    margin = rowHeight * 2 / 5;
    contentSpec.left = margin;
    contentSpec.top = margin;
    contentSpec.right = -margin;
    contentSpec.bottom = -margin;
    // A page inside another form is placed by that form.
    if (!(style & WS_CHILD)) {
        CentreOverOwner();
        if (QV_GetSettingLong(kAlwaysOnTopSetting, 0) != 0)
            SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    m_refreshSubscription = QV_EventSubscribe(&Form::OnRefresh, kEventGuiRefresh, this, 0);
}

Form::~Form()
{
    if (m_refreshSubscription)
        QV_EventUnsubscribe(m_refreshSubscription);
    layout.reset();
    if (m_owner) {
        if (!IsWindowVisible(m_owner))
            ShowWindow(m_owner, SW_SHOWNORMAL);
        // Bit 0 asks for the owner's last active popup, so a stack of forms unwinds in order.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(m_owner) | 1));
    }
}

void Form::CentreOverOwner()
{
    RECT form {};
    GetWindowRect(hwnd(), &form);
    HWND reference = GetParent(hwnd());
    if (!reference)
        reference = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
    if (!reference || !IsWindow(reference))
        reference = GetDesktopWindow();
    RECT area {};
    GetWindowRect(reference, &area);
    int width = form.right - form.left;
    int height = form.bottom - form.top;
    MoveWindow(hwnd(), (area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, width, height,
               TRUE);
}

void Form::Show()
{
    if (menuBar) {
        ShowWindow(menuBar, SW_SHOWNORMAL);
        UpdateWindow(menuBar);
    }
    Window::Show();
    Redraw(true);
}

void Form::Redraw(bool immediate)
{
    UINT flags = RDW_INVALIDATE | RDW_ALLCHILDREN | (immediate ? RDW_UPDATENOW : 0);
    RedrawWindow(hwnd(), nullptr, nullptr, flags);
}

void Form::Hide()
{
    if (menuBar)
        ShowWindow(menuBar, SW_HIDE);
    ShowWindow(hwnd(), SW_HIDE);
}

LRESULT Form::OnActivate(HWND window, UINT state, HWND, BOOL)
{
    if (state == WA_INACTIVE) {
        if (menuBar)
            ShowWindow(menuBar, SW_HIDE);
        // Under a modal box (which disables the form first) the platform gives the focus back
        // itself, and the code that showed the box may choose another field once it is answered.
        m_lastFocus = IsWindowEnabled(window) ? GetFocus() : nullptr;
        return 0;
    }
    ShowTitleOnNavigationBar();
    // Its presence makes the shell raise and lower the input panel with the focus of edit fields.
    if (!m_sipPref) {
        m_sipPref = CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, -1, -1, 0, 0, window,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)), GetModuleHandleW(nullptr),
                                    nullptr);
    }
    if (menuBar) {
        ShowWindow(menuBar, SW_SHOWNORMAL);
        UpdateWindow(menuBar);
        EndAboveMenuBar(window, menuBar);
    }
    if (m_lastFocus && IsWindow(m_lastFocus)) {
        if (m_lastFocus != window)
            PostMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_lastFocus), 1);
        else if (!layout->TabOrder().empty())
            PostMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(layout->TabOrder().front()), 1);
    }
    return 0;
}

LRESULT Form::OnCtlColor(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT Form::OnCtlColorEdit(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT Form::OnCtlColorButton(HWND, HDC dc, HWND, int)
{
    return m_colours.Apply(dc);
}

LRESULT Form::OnDestroy(HWND)
{
    delete this;
    return 0;
}

LRESULT Form::OnEraseBackground(HWND, HDC)
{
    return 1;
}

void Form::PaintThemeBackground(HWND window)
{
    BufferedPaint paint(window);
    ThemeManager* manager = GetThemeManager();
    if (manager && manager->CurrentTheme())
        manager->CurrentTheme()->FillBackground(paint.Handle(), paint.Client());
}

LRESULT Form::OnHotKey(HWND, int id, UINT modifiers, UINT key)
{
    // The Back key of keypad phones: the focused control decides (an edit field erases).
    SHSendBackToFocusWindow(WM_HOTKEY, static_cast<WPARAM>(id), MAKELPARAM(modifiers, key));
    return 0;
}

LRESULT Form::OnNextDlgCtl(HWND, WPARAM wParam, LPARAM lParam)
{
    HWND next = lParam ? reinterpret_cast<HWND>(wParam) : layout->NextTabStop(GetFocus(), wParam != 0);
    if (next)
        SetFocus(next);
    return 0;
}

LRESULT Form::OnSetFocus(HWND, HWND losing)
{
    const std::vector<HWND>& stops = layout->TabOrder();
    if (stops.empty())
        return 0;
    auto isStop = [&stops](HWND window) {
        return window && std::find(stops.begin(), stops.end(), window) != stops.end();
    };
    HWND target = stops.front();
    if (isStop(losing))
        target = losing;
    else if (losing && isStop(GetParent(losing)))
        target = GetParent(losing);
    SetFocus(target);
    return 0;
}

LRESULT Form::OnSize(HWND, UINT, int, int)
{
    layout->Layout(true);
    Redraw(true);
    return 0;
}

LRESULT Form::OnVScroll(HWND window, HWND, int code, int)
{
    SCROLLINFO scroll {};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_ALL;
    GetScrollInfo(window, SB_VERT, &scroll);
    int page = static_cast<int>(scroll.nPage);
    int wanted = 0;
    switch (code) {
    case SB_LINEUP:
        wanted = scroll.nPos - kLinePixels;
        break;
    case SB_LINEDOWN:
        wanted = scroll.nPos + kLinePixels;
        break;
    case SB_PAGEUP:
        wanted = scroll.nPos - page;
        break;
    case SB_PAGEDOWN:
        wanted = scroll.nPos + page;
        break;
    case SB_THUMBPOSITION:
        // The sender has already moved the bar.
        wanted = scroll.nPos;
        break;
    case SB_THUMBTRACK:
        wanted = scroll.nTrackPos;
        break;
    default:
        return 0;
    }
    wanted = std::min(std::max(wanted, scroll.nMin), scroll.nMax - page + 1);
    SetScrollPos(window, SB_VERT, wanted, TRUE);
    layout->Layout(false);
    Redraw(true);
    return 0;
}

void Form::ShowTitleOnNavigationBar()
{
    WCHAR title[kTitleChars + 1] = {};
    GetWindowTextW(hwnd(), title, kTitleChars + 1);
    SetNavigationBarText(m_owner, title);
}

void Form::InitDialogMenuBar()
{
    menuBar = ::InitDialogMenuBar(hwnd());
}

intptr_t Form::OnRefresh(void* context, void*)
{
    Form* form = static_cast<Form*>(context);
    form->m_colours.Refresh();
    form->layout->Layout(true);
    form->Redraw(true);
    return 0;
}

void EndAboveMenuBar(HWND window, HWND menuBar)
{
    RECT bar {};
    RECT form {};
    GetWindowRect(menuBar, &bar);
    GetWindowRect(window, &form);
    if (bar.top < form.bottom)
        SetWindowPos(window, nullptr, form.left, form.top, form.right - form.left, bar.top - form.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}
