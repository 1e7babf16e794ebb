// A row of a list: it tells its height, draws its background and content into the rectangle the
// list gives it, and hears the activation, stylus and context-menu events of the selected row.
// Lists hold rows through SharedHandle, so a row may also belong to a section or an owner.
#pragma once

#include <windows.h>

class Font;

class ListItem {
public:
    ListItem() = default;
    virtual ~ListItem() = default;
    ListItem(const ListItem&) = delete;
    ListItem& operator=(const ListItem&) = delete;

    virtual void Draw(HDC dc, const RECT& row, bool listFocused, bool selected);
    // The theme's selection: filled only for the selected row of a focused list.
    virtual void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected);
    virtual int Height();
    // The stylus moved over the row (list client coordinates): the row may change the cursor.
    virtual void UpdateCursor(const RECT& row, int x, int y);
    virtual void Activate();
    virtual void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys);
    virtual void OnClick(const RECT& row, int x, int y, UINT keys);
    virtual void ContextMenu(POINT screen);
    // The row's text for searching by name; null when it has none.
    virtual const WCHAR* GetText();
    // The list painted without the row: what the row kept to paint faster may go.
    virtual void ForgetPicture() { }
};

// The height of a row of `lines` small lines and half a line of padding.
int ItemHeightForLines(int lines);

// The icon edge that suits a block `height` pixels tall: 44, 32, 22 or 16.
int IconSizeForHeight(int height);

// Draws `lines` texts as a block centred on the row: the first in the small bold font and the
// title colour, the rest small in the detail colour, beside an icon (null for none) of `iconSize`
// pixels (0: chosen from the block's height).
void DrawItemLines(HDC dc, RECT row, int lines, const WCHAR* const* texts, HICON icon, int iconSize);

// The same block with the caller's text indent and DrawText flags.
void DrawItemLinesAt(HDC dc, RECT row, int lines, const WCHAR* const* texts, HICON icon, int iconSize, int indent,
                     UINT format);

// One line of a row's text in the font (null: the one selected) and colour, ended with an ellipsis
// where it does not fit; `extra` adds DrawText flags such as the alignment.
void DrawItemLine(HDC dc, Font* font, COLORREF colour, RECT rect, const WCHAR* text, UINT extra = 0);

// The shell's tap-and-hold circle at a client point of the window; what it returns is not used.
void ShowTapAndHold(HWND window, int x, int y);
