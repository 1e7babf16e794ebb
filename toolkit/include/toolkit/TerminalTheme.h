// The dark look: white text on black with green accents and a grid behind views.
#pragma once

#include "toolkit/Theme.h"

class TerminalTheme : public Theme {
public:
    TerminalTheme();

    char* Name(char* buffer, size_t size) override;
    void DrawViewBackground(HDC dc, const RECT& rect) override;

    COLORREF GridBackground { Rgb(0x000000) };
    COLORREF GridLine { Rgb(0x004000) };
};
