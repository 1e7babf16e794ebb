// MD5 as published in RFC 1321, over the caller's fixed-layout context.
#include <api/Crypto.h>

#include <cstdio>
#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

uint32_t LoadLittleEndian(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLittleEndian(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void Transform(uint32_t state[4], const uint8_t block[64])
{
    static const uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
    };
    static const int shifts[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittleEndian(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        uint32_t rotated = RotateLeft(a + f + k[i] + x[g], shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}

void QV_MD5_Starts(MD5Context* context)
{
    context->count[0] = 0;
    context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void QV_MD5_Update(MD5Context* context, const uint8_t* input, int32_t length)
{
    if (length <= 0)
        return;
    uint32_t remaining = static_cast<uint32_t>(length);
    uint32_t fill = context->count[0] & 63;
    context->count[0] += remaining;
    if (context->count[0] < remaining)
        ++context->count[1];
    if (fill && remaining >= 64 - fill) {
        std::memcpy(context->buffer + fill, input, 64 - fill);
        Transform(context->state, context->buffer);
        input += 64 - fill;
        remaining -= 64 - fill;
        fill = 0;
    }
    for (; remaining >= 64; input += 64, remaining -= 64)
        Transform(context->state, input);
    if (remaining)
        std::memcpy(context->buffer + fill, input, remaining);
}

void QV_MD5_Finish(MD5Context* context, uint8_t output[16])
{
    uint8_t bits[8];
    StoreLittleEndian(bits, context->count[0] << 3);
    StoreLittleEndian(bits + 4, (context->count[1] << 3) | (context->count[0] >> 29));
    static const uint8_t padding[64] = { 0x80 };
    uint32_t used = context->count[0] & 63;
    uint32_t pad = used < 56 ? 56 - used : 120 - used;
    QV_MD5_Update(context, padding, static_cast<int32_t>(pad));
    QV_MD5_Update(context, bits, 8);
    for (int i = 0; i < 4; ++i)
        StoreLittleEndian(output + 4 * i, context->state[i]);
}

void QV_MD5(const uint8_t* input, int32_t length, uint8_t output[16])
{
    MD5Context context;
    QV_MD5_Starts(&context);
    QV_MD5_Update(&context, input, length);
    QV_MD5_Finish(&context, output);
}

void QV_MD5_Formatted(const uint8_t* input, uint32_t length, char output[33])
{
    uint8_t digest[16];
    MD5Context context;
    QV_MD5_Starts(&context);
    // Fed in pieces that fit the signed length of the update.
    while (length > 0) {
        uint32_t piece = length > 0x40000000u ? 0x40000000u : length;
        QV_MD5_Update(&context, input, static_cast<int32_t>(piece));
        input += piece;
        length -= piece;
    }
    QV_MD5_Finish(&context, digest);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        output[2 * i] = digits[digest[i] >> 4];
        output[2 * i + 1] = digits[digest[i] & 15];
    }
    output[32] = 0;
}
