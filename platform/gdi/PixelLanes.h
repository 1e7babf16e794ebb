// The wide loops of the pixel spans, written once over a set of lanes: four pixels at a time with
// SSE2, eight with AVX2, sixteen with AVX-512. They take the whole groups of a span and leave the rest to the caller.
// Everything here has internal linkage: each file that includes it gets copies built for its own
// instruction set, so a copy built for AVX2 can never stand in for the one a processor without it runs.
#pragma once

#include "gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform::gdi::spans {

#if defined(YARVO_PIXEL_AVX2)
// Built apart with AVX2 (PixelSpansAvx2.cpp); called only where the processor has it.
namespace avx2 {
int raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count);
int colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key);
int blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel);
int icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, uint32_t kept_unmasked,
                uint32_t drawn_mask, bool mask);
int icon_alpha(const uint32_t* colour, uint8_t* dst, int count);
int fill(uint8_t* dst, int count, uint32_t value);
int gather(const uint8_t* row, const int* columns, uint8_t* out, int count, int width);
}
#endif

#if defined(YARVO_PIXEL_AVX512)
// Built apart with AVX-512 (PixelSpansAvx512.cpp); called only where the processor has it.
namespace avx512 {
int raster(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count);
int colour_key(const uint8_t* src, uint8_t* dst, int count, uint32_t key);
int blend(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel);
int icon_masked(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, uint32_t kept_unmasked,
                uint32_t drawn_mask, bool mask);
int icon_alpha(const uint32_t* colour, uint8_t* dst, int count);
int fill(uint8_t* dst, int count, uint32_t value);
int gather(const uint8_t* row, const int* columns, uint8_t* out, int count, int width);
}
#endif

namespace {

constexpr uint32_t kColourBits = 0xFFFFFF;

#if defined(__SSE2__)

struct Sse2 {
    static constexpr int pixels = 4;
    using V = __m128i;
    static V load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
    static void store(void* at, V v) { _mm_storeu_si128(static_cast<__m128i*>(at), v); }
    static V set32(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static V set16(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static V zero() { return _mm_setzero_si128(); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
    static V and_not(V a, V b) { return _mm_andnot_si128(a, b); } // ~a & b
    static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    // v & mask in each 32-bit lane where test & any has a bit set, v elsewhere.
    static V and_where_any(V v, V mask, V test, V any) { return and_(v, or_(mask, equal32(and_(test, any), zero()))); }
    // Bytes to 16-bit lanes and back (saturating), within each 128-bit half.
    static V low16(V v) { return _mm_unpacklo_epi8(v, zero()); }
    static V high16(V v) { return _mm_unpackhi_epi8(v, zero()); }
    static V pack(V low, V high) { return _mm_packus_epi16(low, high); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    // Each pixel's fourth 16-bit lane (its alpha) in all four of its lanes.
    static V spread_alpha(V v)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    }
    // One byte per pixel widened to a 32-bit lane each.
    static V widen_bytes(const uint8_t* at)
    {
        uint32_t four;
        std::memcpy(&four, at, sizeof four);
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero()), zero());
    }
};

#endif

#if defined(__AVX2__)

struct Avx2 {
    static constexpr int pixels = 8;
    using V = __m256i;
    static V load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }
    static void store(void* at, V v) { _mm256_storeu_si256(static_cast<__m256i*>(at), v); }
    static V set32(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static V set16(uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static V zero() { return _mm256_setzero_si256(); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    static V and_not(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static V and_where_any(V v, V mask, V test, V any) { return and_(v, or_(mask, equal32(and_(test, any), zero()))); }
    static V low16(V v) { return _mm256_unpacklo_epi8(v, zero()); }
    static V high16(V v) { return _mm256_unpackhi_epi8(v, zero()); }
    static V pack(V low, V high) { return _mm256_packus_epi16(low, high); }
    // Each 16-bit lane's low byte and its high byte, in place of the lane.
    static V even_bytes(V v) { return _mm256_and_si256(v, set16(0xFF)); }
    static V odd_bytes(V v) { return _mm256_srli_epi16(v, 8); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V mulhrs16(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
    static V sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    // Bytes of a and b alternating, within each 128-bit half.
    static V interleave_low(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V interleave_high(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V shuffle_bytes(V v, __m128i control) { return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(control)); }
    // Unsigned bytes of a times signed bytes of b, neighbours summed into 16-bit lanes.
    static V maddubs16(V a, V b) { return _mm256_maddubs_epi16(a, b); }
    static V permute32(V v, V indices) { return _mm256_permutevar8x32_epi32(v, indices); }
    static bool any_of(V v, V bits) { return !_mm256_testz_si256(v, bits); }
    static V widen_bytes(const uint8_t* at)
    {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
    }
};

#endif

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)

struct Avx512 {
    static constexpr int pixels = 16;
    using V = __m512i;
    static V load(const void* at) { return _mm512_loadu_si512(at); }
    static void store(void* at, V v) { _mm512_storeu_si512(at, v); }
    static V set32(uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    static V set16(uint16_t x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static V zero() { return _mm512_setzero_si512(); }
    static V and_(V a, V b) { return _mm512_and_si512(a, b); }
    static V or_(V a, V b) { return _mm512_or_si512(a, b); }
    static V xor_(V a, V b) { return _mm512_xor_si512(a, b); }
    static V and_not(V a, V b) { return _mm512_andnot_si512(a, b); }
    static V equal32(V a, V b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static V and_where_any(V v, V mask, V test, V any) { return _mm512_mask_and_epi32(v, _mm512_test_epi32_mask(test, any), v, mask); }
    static V low16(V v) { return _mm512_unpacklo_epi8(v, zero()); }
    static V high16(V v) { return _mm512_unpackhi_epi8(v, zero()); }
    static V pack(V low, V high) { return _mm512_packus_epi16(low, high); }
    static V even_bytes(V v) { return _mm512_and_si512(v, set16(0xFF)); }
    static V odd_bytes(V v) { return _mm512_srli_epi16(v, 8); }
    // The first `count` pixels of a group (fewer than a whole one); the others read as zero and
    // are never written, so the group may end past the span.
    static V load_first(const void* at, int count) { return _mm512_maskz_loadu_epi32(first(count), at); }
    static void store_first(void* at, V v, int count) { _mm512_mask_storeu_epi32(at, first(count), v); }
    // How many pixels from `at` to the next whole line of the cache, where a group is stored in
    // one piece; none where pixels never meet one (not a multiple of four bytes from it).
    static int pixels_to_line(const void* at)
    {
        const auto address = reinterpret_cast<uintptr_t>(at);
        return address % 4 ? 0 : static_cast<int>((64 - address % 64) % 64 / 4);
    }
    static V add16(V a, V b) { return _mm512_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V mul16(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V mulhi16(V a, V b) { return _mm512_mulhi_epu16(a, b); }
    static V mulhrs16(V a, V b) { return _mm512_mulhrs_epi16(a, b); }
    static V sub32(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V interleave_low(V a, V b) { return _mm512_unpacklo_epi8(a, b); }
    static V interleave_high(V a, V b) { return _mm512_unpackhi_epi8(a, b); }
    static V shuffle_bytes(V v, __m128i control) { return _mm512_shuffle_epi8(v, _mm512_broadcast_i32x4(control)); }
    static V maddubs16(V a, V b) { return _mm512_maddubs_epi16(a, b); }
    static V permute32(V v, V indices) { return _mm512_permutexvar_epi32(indices, v); }
    static bool any_of(V v, V bits) { return _mm512_test_epi32_mask(v, bits) != 0; }
    static V widen_bytes(const uint8_t* at)
    {
        return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    }

private:
    static __mmask16 first(int count) { return static_cast<__mmask16>((1u << count) - 1); }
};

#endif

#if defined(__SSE2__)

// A group of pixels that combines with the operators of one pixel, so a raster operation is
// written once for both.
template<typename L>
struct Group {
    typename L::V v {};
};
template<typename L>
Group<L> operator&(Group<L> a, Group<L> b)
{
    return { L::and_(a.v, b.v) };
}
template<typename L>
Group<L> operator|(Group<L> a, Group<L> b)
{
    return { L::or_(a.v, b.v) };
}
template<typename L>
Group<L> operator^(Group<L> a, Group<L> b)
{
    return { L::xor_(a.v, b.v) };
}
template<typename L>
Group<L> operator~(Group<L> a)
{
    return { L::xor_(a.v, L::set32(~0u)) };
}

// (x + 127) / 255 in each 16-bit lane as (x + 128) * 257 / 65536: exact for every x up to 255 * 255.
template<typename L>
typename L::V scale_lanes(typename L::V x)
{
    return L::mulhi16(L::add16(x, L::set16(128)), L::set16(257));
}

// For each constant c, a factor f with (v * f + 2^14) >> 15 == (v * c + 127) / 255 for every byte v,
// so a rounding multiply (one instruction) scales a channel by a constant alpha exactly. f lies
// next to 128.5 * c; the search is done by the compiler, which refuses a constant with none.
constexpr std::array<int16_t, 256> RoundingFactors()
{
    std::array<int16_t, 256> factors {};
    for (int c = 0; c < 256; ++c) {
        factors[static_cast<size_t>(c)] = -1;
        for (int f = std::max(0, 257 * c / 2 - 1); f <= std::min(32767, 257 * c / 2 + 2); ++f) {
            bool exact = true;
            for (int v = 0; v < 256 && exact; ++v)
                exact = (v * f + (1 << 14)) >> 15 == (v * c + 127) / 255;
            if (exact) {
                factors[static_cast<size_t>(c)] = static_cast<int16_t>(f);
                break;
            }
        }
    }
    return factors;
}
inline constexpr std::array<int16_t, 256> kRoundingFactors = RoundingFactors();
static_assert(std::all_of(kRoundingFactors.begin(), kRoundingFactors.end(), [](int16_t f) { return f >= 0; }));

// Bytes in 16-bit lanes times a constant, over 255, rounded: one rounding multiply by the
// constant's factor where the lanes have one, else a multiply and the exact division.
template<typename L>
class ScaleBy {
public:
    explicit ScaleBy(uint8_t c)
        : m_factor(L::set16(rounding ? static_cast<uint16_t>(kRoundingFactors[c]) : c))
    {
    }
    typename L::V operator()(typename L::V x) const
    {
        if constexpr (rounding)
            return L::mulhrs16(x, m_factor);
        else
            return scale_lanes<L>(L::mul16(x, m_factor));
    }

private:
    static constexpr bool rounding = requires(typename L::V v) { L::mulhrs16(v, v); };
    typename L::V m_factor;
};

template<typename L>
int raster_wide(uint8_t code, uint32_t pattern, const uint8_t* src, uint8_t* dst, int count)
{
    return WithRasterOp(code, [&](auto op) {
        const Group<L> p { L::set32(pattern) };
        int i = 0;
        for (; i + L::pixels <= count; i += L::pixels) {
            Group<L> s { src ? L::load(src + i * 4) : L::zero() };
            L::store(dst + i * 4, op(p, s, Group<L> { L::load(dst + i * 4) }).v);
        }
        return i;
    });
}

template<typename L>
int colour_key_wide(const uint8_t* src, uint8_t* dst, int count, uint32_t key)
{
    const typename L::V colour = L::set32(kColourBits), keys = L::set32(key);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        typename L::V s = L::and_(L::load(src + i * 4), colour);
        typename L::V keyed = L::equal32(s, keys);
        L::store(dst + i * 4, L::or_(L::and_(keyed, L::load(dst + i * 4)), L::and_not(keyed, s)));
    }
    return i;
}

// Source over destination for a group of pixels, channels in 16-bit lanes as one pixel is
// blended: with per-pixel alpha the destination keeps what the source's scaled alpha leaves, else
// what the constant leaves. The source's and the destination's halves are widened apart and
// packed back in order, saturating each sum at 255.
template<typename L, bool per_pixel>
class BlendGroup {
public:
    explicit BlendGroup(uint8_t constant_alpha)
        : m_source(constant_alpha)
        , m_destination(static_cast<uint8_t>(255 - constant_alpha))
    {
    }
    typename L::V operator()(typename L::V s, typename L::V d) const
    {
        return L::pack(lanes(L::low16(s), L::low16(d)), lanes(L::high16(s), L::high16(d)));
    }

private:
    typename L::V lanes(typename L::V s, typename L::V d) const
    {
        typename L::V scaled = m_source(s);
        if constexpr (per_pixel)
            return L::add16(scaled, scale_lanes<L>(L::mul16(d, L::sub16(L::set16(255), L::spread_alpha(scaled)))));
        else
            return L::add16(scaled, m_destination(d));
    }
    ScaleBy<L> m_source, m_destination;
};

// With a byte shuffle: each 16-bit lane's low byte (blue or red) and its high byte (green or
// alpha) are taken in place, with no widening shuffle, and the packed halves shuffled back in order.
template<typename L, bool per_pixel>
    requires requires(typename L::V v) { L::shuffle_bytes(v, __m128i {}); }
class BlendGroup<L, per_pixel> {
public:
    explicit BlendGroup(uint8_t constant_alpha)
        : m_source(constant_alpha)
        , m_destination(static_cast<uint8_t>(255 - constant_alpha))
    {
    }
    typename L::V operator()(typename L::V s, typename L::V d) const
    {
        typename L::V s_even = m_source(L::even_bytes(s)), s_odd = m_source(L::odd_bytes(s));
        typename L::V d_even = L::even_bytes(d), d_odd = L::odd_bytes(d);
        if constexpr (per_pixel) {
            // 255 less the scaled alpha (the odd half's second lane), in both lanes of its pixel.
            const __m128i alpha_lanes = _mm_setr_epi8(2, -1, 2, -1, 6, -1, 6, -1, 10, -1, 10, -1, 14, -1, 14, -1);
            typename L::V left = L::xor_(L::shuffle_bytes(s_odd, alpha_lanes), L::set16(0xFF));
            d_even = scale_lanes<L>(L::mul16(d_even, left));
            d_odd = scale_lanes<L>(L::mul16(d_odd, left));
        } else {
            d_even = m_destination(d_even);
            d_odd = m_destination(d_odd);
        }
        // Packing saturates each sum at 255 and puts a pixel's blue and red ahead of its green and alpha.
        const __m128i channels = _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
        return L::shuffle_bytes(L::pack(L::add16(s_even, d_even), L::add16(s_odd, d_odd)), channels);
    }

private:
    ScaleBy<L> m_source, m_destination;
};

template<typename L, bool per_pixel>
int blend_groups(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha)
{
    const BlendGroup<L, per_pixel> group(constant_alpha);
    int i = 0;
    // Lanes that can take part of a group start with the pixels up to the next line of the cache,
    // so every whole group after them is stored in one piece.
    if constexpr (requires { L::pixels_to_line(dst); }) {
        const int first = L::pixels_to_line(dst);
        if (first > 0 && first + L::pixels <= count) {
            L::store_first(dst, group(L::load_first(src, first), L::load_first(dst, first)), first);
            i = first;
        }
    }
    for (; i + L::pixels <= count; i += L::pixels)
        L::store(dst + i * 4, group(L::load(src + i * 4), L::load(dst + i * 4)));
    return i;
}

template<typename L>
int blend_wide(const uint8_t* src, uint8_t* dst, int count, uint8_t constant_alpha, bool per_pixel)
{
    return per_pixel ? blend_groups<L, true>(src, dst, count, constant_alpha) : blend_groups<L, false>(src, dst, count, constant_alpha);
}

// out = (destination & kept) ^ drawn, kept from the mask byte when there is a mask.
template<typename L>
int icon_masked_wide(const uint32_t* colour, const uint8_t* keep, uint8_t* dst, int count, uint32_t kept_unmasked,
                     uint32_t drawn_mask, bool mask)
{
    const typename L::V colours = L::set32(kColourBits), unmasked = L::set32(kept_unmasked), drawn = L::set32(drawn_mask);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        typename L::V kept = mask ? L::and_not(L::equal32(L::widen_bytes(keep + i), L::zero()), colours) : unmasked;
        typename L::V c = L::and_(L::load(colour + i), drawn);
        L::store(dst + i * 4, L::xor_(L::and_(L::load(dst + i * 4), kept), c));
    }
    return i;
}

// An icon's straight alpha over a group of pixels: (c * alpha + d * (255 - alpha) + 127) / 255
// for each channel, two multiplies and a sum in 16-bit lanes, then the exact division.
template<typename L>
struct IconAlphaGroup {
    static typename L::V over(typename L::V c, typename L::V d)
    {
        auto lanes = [](typename L::V c, typename L::V d) {
            typename L::V alpha = L::spread_alpha(c);
            return scale_lanes<L>(L::add16(L::mul16(c, alpha), L::mul16(d, L::sub16(L::set16(255), alpha))));
        };
        return L::pack(lanes(L::low16(c), L::low16(d)), lanes(L::high16(c), L::high16(d)));
    }
};

// With a multiply-add of bytes: colour and destination bytes side by side, less 128 each so
// they pass as signed, times alpha and 255 - alpha give the sum less 255 * 128 in one
// instruction, and the 128 the division rounds with is then the sign bit flipped.
template<typename L>
    requires requires(typename L::V v) { L::maddubs16(v, v); }
struct IconAlphaGroup<L> {
    static typename L::V over(typename L::V c, typename L::V d)
    {
        auto lanes = [](typename L::V pairs) {
            // Each pixel's colour alpha byte (byte 6 of its pair of pixels, or 14) as (alpha, 255 - alpha).
            const __m128i alpha_pairs = _mm_setr_epi8(6, 6, 6, 6, 6, 6, 6, 6, 14, 14, 14, 14, 14, 14, 14, 14);
            typename L::V weights = L::xor_(L::shuffle_bytes(pairs, alpha_pairs), L::set16(0x7F80));
            return L::mulhi16(L::xor_(L::maddubs16(weights, pairs), L::set16(0x8000)), L::set16(257));
        };
        const typename L::V signs = L::set32(0x80808080), cs = L::xor_(c, signs), ds = L::xor_(d, signs);
        return L::pack(lanes(L::interleave_low(cs, ds)), lanes(L::interleave_high(cs, ds)));
    }
};

template<typename L>
int icon_alpha_wide(const uint32_t* colour, uint8_t* dst, int count)
{
    const typename L::V colours = L::set32(kColourBits), alphas = L::set32(~kColourBits);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        typename L::V c = L::load(colour + i), d = L::load(dst + i * 4);
        typename L::V out = IconAlphaGroup<L>::over(c, d);
        // A transparent pixel works out to the destination, all four bytes; any other loses its alpha.
        L::store(dst + i * 4, L::and_where_any(out, colours, c, alphas));
    }
    return i;
}

// A group of columns that lie within one group of neighbouring pixels of the row (stretched wider
// or mirrored, away from the row's ends or against one) takes one load and a shuffle; any other
// group, one pixel at a time.
template<typename L>
int gather_wide(const uint8_t* row, const int* columns, uint8_t* out, int count, int width)
{
    const typename L::V beyond_group = L::set32(~static_cast<uint32_t>(L::pixels - 1));
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels) {
        const int from = std::min({ columns[i], columns[i + L::pixels - 1], width - L::pixels });
        const typename L::V offsets = L::sub32(L::load(columns + i), L::set32(static_cast<uint32_t>(from)));
        if (from >= 0 && !L::any_of(offsets, beyond_group)) {
            L::store(out + i * 4, L::permute32(L::load(row + static_cast<std::ptrdiff_t>(from) * 4), offsets));
            continue;
        }
        for (int j = i; j < i + L::pixels; ++j)
            std::memcpy(out + j * 4, row + static_cast<std::ptrdiff_t>(columns[j]) * 4, 4);
    }
    return i;
}

template<typename L>
int fill_wide(uint8_t* dst, int count, uint32_t value)
{
    const typename L::V all = L::set32(value);
    int i = 0;
    for (; i + L::pixels <= count; i += L::pixels)
        L::store(dst + i * 4, all);
    return i;
}

#endif

}

}
