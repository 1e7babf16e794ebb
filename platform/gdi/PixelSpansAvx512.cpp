// The wide pixel loops built for AVX-512 (this file alone is compiled with it); PixelSpans calls
// them only on a processor that has it.
#include "gdi/PixelLanes.h"

#if defined(YARVO_PIXEL_AVX512) && defined(__AVX512BW__)

namespace platform::gdi::spans::avx512 {

int raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count)
{
    return raster_wide<Avx512>(code, pattern, src, dst, count);
}

int colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key)
{
    return colour_key_wide<Avx512>(src, dst, count, key);
}

int blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel)
{
    return blend_wide<Avx512>(src, dst, count, constant_alpha, per_pixel);
}

int icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, uint32_t kept_unmasked,
                uint32_t drawn_mask, bool mask)
{
    return icon_masked_wide<Avx512>(colour, keep, dst, count, kept_unmasked, drawn_mask, mask);
}

int icon_alpha(const uint32_t* colour, uint8_t* dst, int count)
{
    return icon_alpha_wide<Avx512>(colour, dst, count);
}

int fill(uint8_t* dst, int count, uint32_t value)
{
    return fill_wide<Avx512>(dst, count, value);
}

int gather(const uint8_t* row, const int* columns, uint8_t* out, int count, int width)
{
    return gather_wide<Avx512>(row, columns, out, count, width);
}

}

#endif
