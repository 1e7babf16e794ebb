#include "toolkit/Tab.h"

#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/ScreenDC.h>
#include <common/SelectedObject.h>

namespace {

int ThemeTabHeight()
{
    ThemeManager* manager = GetThemeManager();
    return manager && manager->CurrentTheme() ? manager->CurrentTheme()->TabHeight() : 0;
}

HFONT NormalFontHandle()
{
    Font* font = GetNormalFont();
    return font ? font->Handle() : nullptr;
}

}

void Tab::Draw(HDC, const RECT&) { }

int Tab::Width()
{
    int height = ThemeTabHeight();
    return height <= 20 ? 20 : height;
}

void Tab::OnKey(HWND, UINT, BOOL, SHORT, WORD) { }

void Tab::OnStylusDown(HWND, BOOL, int, int, UINT) { }

void LabelTab::Draw(HDC dc, const RECT& rect)
{
    SelectedObject font(dc, NormalFontHandle());
    int previousMode = SetBkMode(dc, TRANSPARENT);
    RECT measured = rect;
    DrawTextW(dc, m_text.c_str(), -1, &measured, DT_CALCRECT | DT_NOPREFIX);
    int textHeight = measured.bottom - measured.top;
    RECT target = rect;
    target.top += (rect.bottom - rect.top - textHeight) / 2;
    // The half line each side that the width allows for stays clear, and a strip short of room,
    // which lays the tab out narrower than that, has the text end in an ellipsis.
    const int padding = GetLineHeight() / 2;
    target.left += padding;
    target.right -= padding;
    DrawTextW(dc, m_text.c_str(), -1, &target, DT_CENTER | DT_NOCLIP | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(dc, previousMode);
}

int LabelTab::Width()
{
    ScreenDC screen;
    SelectedObject font(screen.Handle(), NormalFontHandle());
    RECT measured { 0, 0, 500, 500 };
    DrawTextW(screen.Handle(), m_text.c_str(), -1, &measured, DT_CALCRECT);
    int width = measured.right - measured.left + GetLineHeight();
    int least = ThemeTabHeight();
    return width < least ? least : width;
}

TabIcon::TabIcon()
{
    int room = ThemeTabHeight() - 8;
    if (room > 22)
        m_iconSize = 22;
    if (room > 32)
        m_iconSize = 32;
    if (room > 44)
        m_iconSize = 44;
}

TabIcon::~TabIcon()
{
    SetIcons(nullptr, nullptr);
}

void TabIcon::SetIcons(HICON icon, HICON second)
{
    if (m_icon && m_icon != icon)
        DestroyIcon(m_icon);
    if (m_second && m_second != second)
        DestroyIcon(m_second);
    m_icon = icon;
    m_second = second;
}

void TabIcon::Draw(HDC dc, const RECT& rect)
{
    if (!m_icon)
        return;
    int x = rect.left + (rect.right - rect.left - m_iconSize) / 2;
    int y = rect.top + (rect.bottom - rect.top - m_iconSize) / 2 + 1;
    DrawIconEx(dc, x, y, m_icon, m_iconSize, m_iconSize, 0, nullptr, DI_NORMAL);
}

int TabIcon::Width()
{
    return m_iconSize * 3 / 2;
}

void TextTab::Draw(HDC dc, const RECT& rect)
{
    RECT icon { rect.left, rect.top, rect.left + m_icon.Width() * 2 / 3, rect.bottom };
    m_icon.Draw(dc, icon);
    RECT label = rect;
    label.left = icon.right - GetLineHeight() / 2;
    m_label.Draw(dc, label);
}

int TextTab::Width()
{
    return m_label.Width() + m_icon.Width() * 2 / 3;
}
