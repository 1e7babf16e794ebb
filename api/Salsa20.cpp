// Salsa20/20 with the usual key setup, IV setup and stream interface, over the caller's context.
#include <api/Crypto.h>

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

void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d)
{
    b ^= RotateLeft(a + d, 7);
    c ^= RotateLeft(b + a, 9);
    d ^= RotateLeft(c + b, 13);
    a ^= RotateLeft(d + c, 18);
}

void Block(const uint32_t input[16], uint8_t output[64])
{
    uint32_t x[16];
    std::memcpy(x, input, sizeof x);
    for (int i = 0; i < 10; ++i) {
        QuarterRound(x[0], x[4], x[8], x[12]);
        QuarterRound(x[5], x[9], x[13], x[1]);
        QuarterRound(x[10], x[14], x[2], x[6]);
        QuarterRound(x[15], x[3], x[7], x[11]);
        QuarterRound(x[0], x[1], x[2], x[3]);
        QuarterRound(x[5], x[6], x[7], x[4]);
        QuarterRound(x[10], x[11], x[8], x[9]);
        QuarterRound(x[15], x[12], x[13], x[14]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t v = x[i] + input[i];
        output[4 * i] = uint8_t(v);
        output[4 * i + 1] = uint8_t(v >> 8);
        output[4 * i + 2] = uint8_t(v >> 16);
        output[4 * i + 3] = uint8_t(v >> 24);
    }
}

}

void QV_SALSA20_KeySetup(Salsa20Context* context, const uint8_t* key, uint32_t keyBits, uint32_t)
{
    uint32_t* in = context->input;
    for (int i = 0; i < 4; ++i)
        in[1 + i] = LoadLittleEndian(key + 4 * i);
    const char* constants = "expand 16-byte k";
    if (keyBits == 256) {
        key += 16;
        constants = "expand 32-byte k";
    }
    for (int i = 0; i < 4; ++i)
        in[11 + i] = LoadLittleEndian(key + 4 * i);
    const auto* c = reinterpret_cast<const uint8_t*>(constants);
    in[0] = LoadLittleEndian(c);
    in[5] = LoadLittleEndian(c + 4);
    in[10] = LoadLittleEndian(c + 8);
    in[15] = LoadLittleEndian(c + 12);
}

void QV_SALSA20_IVSetup(Salsa20Context* context, const uint8_t* iv)
{
    context->input[6] = LoadLittleEndian(iv);
    context->input[7] = LoadLittleEndian(iv + 4);
    context->input[8] = 0;
    context->input[9] = 0;
}

void QV_SALSA20_EncryptBytes(Salsa20Context* context, const uint8_t* input, uint8_t* output, uint32_t length)
{
    uint8_t stream[64];
    while (length > 0) {
        Block(context->input, stream);
        if (++context->input[8] == 0)
            ++context->input[9];
        uint32_t n = length < 64 ? length : 64;
        for (uint32_t i = 0; i < n; ++i)
            output[i] = input[i] ^ stream[i];
        input += n;
        output += n;
        length -= n;
    }
}

void QV_SALSA20_DecryptBytes(Salsa20Context* context, const uint8_t* input, uint8_t* output, uint32_t length)
{
    QV_SALSA20_EncryptBytes(context, input, output, length);
}

void QV_SALSA20_KeystreamBytes(Salsa20Context* context, uint8_t* output, uint32_t length)
{
    if (length == 0)
        return;
    std::memset(output, 0, length);
    QV_SALSA20_EncryptBytes(context, output, output, length);
}
