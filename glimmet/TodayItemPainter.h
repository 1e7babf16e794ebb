// What the home-screen item draws, on the Today screen and on the Smartphone home screen alike:
// the program's icon, then the account and its presence (or the program's name) over the unread
// count (or a hint to tap), from the data the program shares.
#pragma once

#include "GlimmetSharedData.h"

#include <common/TextConversion.h>
#include <toolkit/Font.h>

#include <windows.h>

struct TodayItemLines {
    WideString first;
    WideString second;
};

// The two lines the shared data call for.
TodayItemLines ComposeTodayItemLines(const GlimmetSharedData& data);

// The item's font, made once per process: the toolkit's face at 7.5 points, regular weight.
Font* GetTodayItemFont();
// Its text height, measured once as the toolkit measures its fonts.
int GetTodayItemLineHeight();

// Draws the icon and the two lines into the rectangle in the colour given; the lines start a
// quarter line down when `offsetText` is set.
void PaintTodayItem(HDC dc, const RECT& rect, COLORREF textColour, bool offsetText);
