#include "toolkit/ControlWindowClass.h"

#include "toolkit/Window.h"

#include <algorithm>
#include <memory>

namespace {

// Its address tells this module's copy of the toolkit from the copies in other modules.
const int kModuleMarker = 0;

std::unique_ptr<ControlWindowClass>& ClassSlot()
{
    static std::unique_ptr<ControlWindowClass> slot;
    return slot;
}

int Clamp(int position, const SCROLLINFO& scroll)
{
    int highest = scroll.nMax - static_cast<int>(scroll.nPage) + 1;
    return std::min(std::max(position, scroll.nMin), highest);
}

}

void ScrollParentToChild(HWND window)
{
    HWND parent = GetParent(window);
    if (!parent)
        return;
    RECT child {};
    RECT view {};
    GetWindowRect(window, &child);
    GetWindowRect(parent, &view);
    SCROLLINFO scroll {};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(parent, SB_VERT, &scroll);
    int position = FocusScrollPosition(child, view, scroll);
    if (position == scroll.nPos)
        return;
    SetScrollPos(parent, SB_VERT, position, TRUE);
    SendMessageW(parent, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, position), 0);
}

int FocusScrollPosition(const RECT& child, const RECT& parent, const SCROLLINFO& parentScroll)
{
    int position = parentScroll.nPos;
    if (child.bottom > parent.bottom)
        position = Clamp(child.bottom - parent.bottom + parentScroll.nPos, parentScroll);
    // Tested second, so a child taller than the view is aligned by its top edge.
    if (child.top < parent.top)
        position = Clamp(child.top - parent.top + parentScroll.nPos, parentScroll);
    return position;
}

ControlWindowClass::ControlWindowClass()
{
    wsprintfW(m_name, u"QV_CTRL_%p", &kModuleMarker);
    m_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    m_class.lpfnWndProc = &ControlWindowClass::WindowProc;
    m_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    m_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    m_class.lpszClassName = m_name;
    if (!RegisterClassW(&m_class))
        GetLastError();
}

ControlWindowClass::~ControlWindowClass() = default;

LRESULT CALLBACK ControlWindowClass::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        ScrollParentToChild(window);
    return ControlWndProc(window, message, wParam, lParam);
}

ControlWindowClass& GetControlWindowClass()
{
    std::unique_ptr<ControlWindowClass>& slot = ClassSlot();
    if (!slot)
        slot = std::make_unique<ControlWindowClass>();
    return *slot;
}
