// The toolkit's six fonts of one face and the two line heights measured from them. Sizes follow
// the screen's vertical DPI in steps of 1/144 inch. One cache per module, used on the UI thread.
#pragma once

#include "toolkit/Font.h"

#include <api/Names.h>
#include <windows.h>

#include <string>

int GetLogPixelsY();

// The LOGFONT height (negative: character height in pixels) of a font of `steps` 1/144 inch.
LONG FontHeightForSteps(int dpi, int steps);

Font* GetNormalFont();
Font* GetBoldFont();
Font* GetSmallFont();
Font* GetSmallBoldFont();
Font* GetLinkFont();
Font* GetLargeBoldFont();
int GetLineHeight();
int GetSmallLineHeight();

const std::u16string& GetFontName();
void SetFontName(const std::u16string& name);
void ResetFonts();

// The ink height of "glpLyh1" drawn in the font, plus a quarter and two pixels of leading.
int MeasureGlyphHeight(Font* font);
// False when the normal font draws the text exactly like a row of its default character.
bool FontCanDisplayText(const std::u16string& text);
