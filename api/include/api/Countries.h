// Country flags and centres for the screens that list or show countries. Codes are the two
// upper-case letters of the country, compared exactly.
#pragma once

#include <api/Types.h>

#include <cstdint>

// The flag's rectangle in the flag strip; 1 when the code is known, else 0 and nothing written.
QV_API int32_t QV_GetCountryFlagOffset(const char* code, int32_t* x, int32_t* y, int32_t* width,
                                       int32_t* height);
// The country's centre and the map zoom that shows all of it; 0, 0 and zoom 1 for an unknown code.
QV_API void QV_GetCountryCentroid(const char* code, float* latitude, float* longitude, int32_t* zoom);
// The flag strip as a new bitmap that the caller deletes; null when it cannot be loaded.
QV_API HBITMAP QV_GetFlagStripBitmap(void);
