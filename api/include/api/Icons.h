// Icons of contacts and groups, the avatar cache, group administration rules, and the smiley strip
// with the emoticon codes that name its cells.
#pragma once

#include <api/Types.h>

#include <cstdint>

// The cell of the strip that shows the emoticon `code` (the whole text, in its listed, all-upper-case
// or all-lower-case form): 1 with the rectangle written, 0 with nothing written.
QV_API int32_t QV_GetSmileyStripOffset(const WCHAR* code, int32_t* x, int32_t* y, int32_t* width,
                                       int32_t* height);
