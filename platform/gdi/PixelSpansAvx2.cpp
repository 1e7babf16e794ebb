// The wide pixel loops built for AVX2 (this file alone is compiled with it); PixelSpans calls
// them only on a processor that has it.
#include "gdi/PixelLanes.h"

#include <cstddef>
#include <cstring>

#if defined(YARVO_PIXEL_AVX2) && defined(__AVX2__)

namespace platform::gdi::spans::avx2 {

int raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count)
{
    return raster_wide<Avx2>(code, pattern, src, dst, count);
}

int colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key)
{
    return colour_key_wide<Avx2>(src, dst, count, key);
}

int blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel)
{
    return blend_wide<Avx2>(src, dst, count, constant_alpha, per_pixel);
}

int icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, uint32_t kept_unmasked,
                uint32_t drawn_mask, bool mask)
{
    return icon_masked_wide<Avx2>(colour, keep, dst, count, kept_unmasked, drawn_mask, mask);
}

int icon_alpha(const uint32_t* colour, uint8_t* dst, int count)
{
    return icon_alpha_wide<Avx2>(colour, dst, count);
}

int fill(uint8_t* dst, int count, uint32_t value)
{
    return fill_wide<Avx2>(dst, count, value);
}

int gather(const uint8_t* row, const int* columns, uint32_t* out, int count, int width)
{
    const __m256i beyond_group = _mm256_set1_epi32(~7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int base = columns[i];
        const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                                 _mm256_set1_epi32(base));
        // Eight columns within the eight pixels from the first, all inside the row: one load and
        // a shuffle. Otherwise (shrunk, mirrored, or at the row's end) one pixel at a time.
        if (base <= width - 8 && _mm256_testz_si256(offsets, beyond_group)) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + static_cast<std::ptrdiff_t>(base) * 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permutevar8x32_epi32(pixels, offsets));
            continue;
        }
        for (int j = i; j < i + 8; ++j)
            std::memcpy(out + j, row + static_cast<std::ptrdiff_t>(columns[j]) * 4, 4);
    }
    return i;
}

}

#endif
