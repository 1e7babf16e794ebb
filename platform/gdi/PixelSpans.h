// Whole spans of 32-bit pixels: raster operations, colour keys, alpha blending, icons and fills.
// They run four pixels at a time where the processor has SSE2 (every x86-64 does) and one at a
// time elsewhere and for the end of a span; both give the same pixels. Pixels are addressed as
// bytes, since a caller's DIB row need not be aligned. A source span and its destination are
// either apart or the very same pixels.
#pragma once

#include <climits>
#include <cstdint>

namespace platform::gdi::spans {

// The most pixels one span may hold: the loops address pixel i as byte i * 4 in an int.
inline constexpr int kMaxPixels = INT_MAX / 4;

// Whether a rectangle of whole rows may go as one span.
constexpr bool fits(int width, int height)
{
    return width > 0 && height > 0 && height <= kMaxPixels / width;
}

// dst = the raster operation of the pattern, src and dst on all 32 bits of each pixel, the alpha
// byte as much as the colour. src is null for an operation that reads none.
void raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count);
// Every source pixel but the key colour (compared without alpha), its alpha byte cleared.
void colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key);
// Source over destination, each of the four channels: the source scaled by the constant alpha,
// plus the destination scaled by what the source leaves, rounded, at most 255. The source leaves
// 255 less its scaled alpha with per-pixel (premultiplied) alpha, else 255 less the constant.
void blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel);
// An icon's AND mask (`keep`: non-zero keeps the destination) and XOR colour, as the flags ask;
// the result has no alpha byte.
void icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, bool mask, bool image);
// An icon's straight alpha over the destination, alpha byte cleared; a transparent pixel leaves
// the destination alone.
void icon_alpha(const uint32_t* colour, uint8_t* dst, int count);
void fill(uint8_t* dst, int count, uint32_t value);
// Pixel j of `out` = the 32-bit pixel at column columns[j] of a row `width` pixels wide; every
// column lies inside the row. Rows stretched wider take a group of neighbouring pixels at a time.
void gather(const uint8_t* row, const int* columns, uint8_t* out, int count, int width);

}
