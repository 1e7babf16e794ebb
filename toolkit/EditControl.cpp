#include "toolkit/EditControl.h"

#include "toolkit/ControlWindowClass.h"
#include "toolkit/FocusKeys.h"
#include "toolkit/FontCache.h"
#include "toolkit/NativeControl.h"
#include "toolkit/ThemeManager.h"

#include <api/Events.h>
#include <common/GdiObject.h>
#include <common/PaintDC.h>
#include <common/SelectedObject.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCapEditStyle = kEditStyle | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
constexpr int kLeastMargin = 3;
constexpr UINT kCueFormat = DT_END_ELLIPSIS | DT_NOCLIP | DT_WORDBREAK;

bool IsPrivateUse(WCHAR character)
{
    return character >= 0xE000 && character <= 0xF8FF;
}

}

intptr_t RefreshControlFont(void* context, void*)
{
    auto* window = static_cast<Window*>(context);
    Font* font = GetNormalFont();
    SendMessageW(window->hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->Handle() : nullptr), 0);
    window->Invalidate(false);
    return 0;
}

EditControl::EditControl(HWND parent, DWORD style, const char* cueText, bool cueWhenFocused)
    : Window(WC_EDIT, u"", style | kEditStyle, 0, 0, 0, 0, parent, nullptr)
{
    m_cueWhenFocused = cueWhenFocused;
    Bind();
    SetCueText(cueText);
}

EditControl::EditControl(HWND parent, const char* cueText, CapEditTag)
    : Window(WC_CAPEDIT, u"", kCapEditStyle, 0, 0, 0, 0, parent, nullptr)
{
    m_drawBorder = false;
    Bind();
    SetCueText(cueText);
}

EditControl* EditControl::ConstructCapEdit(HWND parent, const char* cueText)
{
    return new EditControl(parent, cueText, CapEditTag {});
}

EditControl::~EditControl()
{
    QV_EventUnsubscribe(m_refreshSubscription);
    // The native window goes with the base; unbind first so its last messages find no object.
    RemovePropW(hwnd(), BindingPropertyName().c_str());
}

void EditControl::Bind()
{
    m_allowSpecialCharacters = false;
    SetPropW(hwnd(), BindingPropertyName().c_str(), this);
    SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditControl::EditSubclassProc));
    m_refreshSubscription = QV_EventSubscribe(&RefreshControlFont, kEventGuiRefresh, this, 0);
    const LRESULT margins = SendMessageW(hwnd(), EM_GETMARGINS, 0, 0);
    const int left = std::max<int>(LOWORD(margins), kLeastMargin);
    const int right = std::max<int>(HIWORD(margins), kLeastMargin);
    SendMessageW(hwnd(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(left, right));
}

void EditControl::SetCueText(const char* text)
{
    const WideString wide = text ? Utf8ToWide(text) : WideString();
    SetCueText(wide.c_str());
}

void EditControl::SetCueText(const WCHAR* text)
{
    if (text && *text)
        m_cueText = u"<" + std::u16string(text) + u">";
    else
        m_cueText.clear();
    Invalidate(false);
}

LRESULT EditControl::Native(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return CallNativeProcedure(hwnd(), message, wParam, lParam);
}

DWORD EditControl::Caret() const
{
    DWORD start = 0;
    Native(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return start;
}

LRESULT EditControl::OnEraseBackground(HWND, HDC)
{
    return 1;
}

LRESULT EditControl::OnSetFocus(HWND window, HWND losing)
{
    ScrollParentToChild(window);
    Native(WM_SETFOCUS, reinterpret_cast<WPARAM>(losing), 0);
    Invalidate(false);
    return 0;
}

LRESULT EditControl::OnKillFocus(HWND, HWND gaining)
{
    Native(WM_KILLFOCUS, reinterpret_cast<WPARAM>(gaining), 0);
    Invalidate(false);
    return 0;
}

LRESULT EditControl::OnPaint(HWND window)
{
    Theme& theme = *GetThemeManager()->CurrentTheme();
    PaintDC paint(window);
    RECT client {};
    GetClientRect(window, &client);
    {
        GdiObject background(CreateSolidBrush(theme.WindowBackground));
        FillRect(paint.Handle(), &client, static_cast<HBRUSH>(background.Get()));
    }
    HDC dc = GetDC(window);
    Native(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    if (m_drawBorder) {
        GdiObject pen;
        pen.CreatePen(theme.EditBorder, 1);
        SelectedObject selectedPen(dc, pen.Get());
        SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
    }
    if (GetWindowTextLengthW(window) == 0 && !m_cueText.empty() && (m_cueWhenFocused || GetFocus() != window)) {
        RECT format {};
        Native(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        Font* font = GetNormalFont();
        SelectedObject selectedFont(dc, font ? font->Handle() : nullptr);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, theme.DimText);
        DrawTextW(dc, m_cueText.c_str(), static_cast<int>(m_cueText.size()), &format, kCueFormat);
    }
    ReleaseDC(window, dc);
    return 0;
}

void EditControl::CleanClipboard() const
{
    if (!OpenClipboard(hwnd()))
        return;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        std::u16string text;
        if (const auto* locked = static_cast<const WCHAR*>(LocalLock(data))) {
            text = locked;
            LocalUnlock(data);
        }
        if (!m_allowSpecialCharacters)
            ReplaceControlCharacters(text);
        HLOCAL block = LocalAlloc(LMEM_ZEROINIT, (text.size() + 1) * sizeof(WCHAR));
        if (block) {
            std::memcpy(LocalLock(block), text.c_str(), text.size() * sizeof(WCHAR));
            LocalUnlock(block);
            EmptyClipboard();
            if (!SetClipboardData(CF_UNICODETEXT, block))
                LocalFree(block);
        }
    }
    CloseClipboard();
}

LRESULT EditControl::OnKeyDown(UINT key, LPARAM lParam)
{
    HWND parent = GetParent(hwnd());
    switch (key) {
    case VK_TAB:
        PostTabToParent(hwnd(), lParam);
        return 1;
    case VK_RETURN:
        if ((GetWindowLongW(hwnd(), GWL_STYLE) & ES_MULTILINE) && (IsKeyHeld(VK_SHIFT) || IsKeyHeld(VK_CONTROL))) {
            if (IsKeyHeld(VK_SHIFT))
                Native(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\r\n"));
            return 1;
        }
        break;
    case VK_LEFT:
        if (Caret() == 0) {
            SendMessageW(parent, WM_NEXTDLGCTL, 1, 0);
            return 1;
        }
        break;
    case VK_UP:
        if (Native(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0) == 0) {
            PostMessageW(parent, WM_NEXTDLGCTL, 1, 0);
            return 1;
        }
        break;
    case VK_RIGHT:
        if (static_cast<int>(Caret()) >= GetWindowTextLengthW(hwnd())) {
            SendMessageW(parent, WM_NEXTDLGCTL, 0, 0);
            return 1;
        }
        break;
    case VK_DOWN: {
        const LRESULT line = Native(EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
        if (line + 1 >= Native(EM_GETLINECOUNT, 0, 0)) {
            PostMessageW(parent, WM_NEXTDLGCTL, 0, 0);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return Native(WM_KEYDOWN, key, lParam);
}

LRESULT CALLBACK EditControl::EditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* edit = BoundWrapper<EditControl>(window);
    if (!edit)
        return CallNativeProcedure(window, message, wParam, lParam);
    switch (message) {
    case WM_SETFOCUS:
        edit->OnSetFocus(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_KILLFOCUS:
        edit->OnKillFocus(window, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_PAINT:
        edit->OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return edit->OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT: {
        if (edit->m_allowSpecialCharacters || !lParam)
            break;
        std::u16string text = reinterpret_cast<const WCHAR*>(lParam);
        ReplaceControlCharacters(text);
        const LRESULT result = edit->Native(message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
        edit->Invalidate(false);
        return result;
    }
    case WM_GETDLGCODE:
        edit->Invalidate(false);
        return edit->Native(message, wParam, lParam) | DLGC_WANTTAB;
    case EM_GETSEL:
    case EM_SETSEL:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        // The cue text comes and goes with the caret and the selection.
        edit->Invalidate(false);
        break;
    case WM_KEYDOWN:
        return edit->OnKeyDown(static_cast<UINT>(wParam), lParam);
    case WM_CHAR: {
        const auto character = static_cast<WCHAR>(wParam);
        // Line breaks come only from Shift+Enter; Tab moves the focus.
        if (character == u'\r' || character == u'\t')
            return 1;
        if (!edit->m_allowSpecialCharacters && IsPrivateUse(character))
            return 1;
        break;
    }
    case WM_PASTE:
        edit->CleanClipboard();
        break;
    default:
        break;
    }
    const LRESULT result = edit->Native(message, wParam, lParam);
    if (message == WM_SETTEXT)
        edit->Invalidate(false);
    return result;
}
