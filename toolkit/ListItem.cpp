#include "toolkit/ListItem.h"

#include "toolkit/FontCache.h"
#include "toolkit/ThemeManager.h"

#include <common/SelectedObject.h>

#include <aygshell.h>

namespace {

constexpr int kDefaultHeight = 20;
constexpr UINT kLineFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE;

}

void ListItem::Draw(HDC, const RECT&, bool, bool)
{
}

void ListItem::DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawSelection(dc, row, selected, listFocused, index);
}

int ListItem::Height()
{
    return kDefaultHeight;
}

void ListItem::Activate()
{
}

void ListItem::UpdateCursor(const RECT&, int, int)
{
}

void ListItem::OnStylusDown(const RECT&, bool, int, int, UINT)
{
}

void ListItem::OnClick(const RECT&, int, int, UINT)
{
}

void ListItem::ContextMenu(POINT)
{
}

const WCHAR* ListItem::GetText()
{
    return nullptr;
}

int ItemHeightForLines(int lines)
{
    const int line = GetSmallLineHeight();
    return lines * line + line / 2;
}

int IconSizeForHeight(int height)
{
    if (height >= 48)
        return 44;
    if (height >= 34)
        return 32;
    if (height >= 24)
        return 22;
    return 16;
}

void DrawItemLines(HDC dc, RECT row, int lines, const WCHAR* const* texts, HICON icon, int iconSize)
{
    const int indent = lines == 2 ? row.bottom - row.top : ItemHeightForLines(2);
    DrawItemLinesAt(dc, row, lines, texts, icon, iconSize, indent, kLineFormat);
}

void DrawItemLinesAt(HDC dc, RECT row, int lines, const WCHAR* const* texts, HICON icon, int iconSize, int indent,
                     UINT format)
{
    if (lines <= 0)
        return;
    Theme& theme = *GetThemeManager()->CurrentTheme();
    const int line = GetSmallLineHeight();
    const int block = lines * line;
    const int grow = (block - (row.bottom - row.top)) / 2;
    RECT area = row;
    InflateRect(&area, 0, grow);

    SetBkMode(dc, TRANSPARENT);
    const int band = (area.bottom - area.top) / lines;
    RECT text { area.left + indent, area.top, area.right, area.top + band };
    for (int i = 0; i < lines; ++i) {
        Font* font = i == 0 ? GetSmallBoldFont() : GetSmallFont();
        SelectedObject selectedFont(dc, font ? font->Handle() : nullptr);
        SetTextColor(dc, i == 0 ? theme.RowTitleText : theme.RowDetailText);
        if (texts[i])
            DrawTextW(dc, texts[i], -1, &text, format);
        OffsetRect(&text, 0, band);
    }

    if (icon) {
        const int size = iconSize ? iconSize : IconSizeForHeight(block);
        DrawIconEx(dc, area.left + (ItemHeightForLines(2) - size) / 2, area.top + (block - size) / 2, icon, size, size,
                   0, nullptr, DI_NORMAL);
    }
}

void ShowTapAndHold(HWND window, int x, int y)
{
    SHRGINFO gesture {};
    gesture.cbSize = sizeof(gesture);
    gesture.hwndClient = window;
    gesture.ptDown = POINT { x, y };
    gesture.dwFlags = SHRG_RETURNCMD;
    SHRecognizeGesture(&gesture);
}

void DrawItemLine(HDC dc, Font* font, COLORREF colour, RECT rect, const WCHAR* text, UINT extra)
{
    SelectedObject selected(dc, font ? font->Handle() : nullptr);
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, kLineFormat | extra);
}
