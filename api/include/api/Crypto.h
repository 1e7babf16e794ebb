// MD5 (RFC 1321) and the Salsa20/20 stream cipher. The contexts are allocated by the caller and
// cross module boundaries, so their layouts are fixed.
#pragma once

#include <api/Types.h>

struct MD5Context {
    uint32_t count[2];   // bytes processed, low word first
    uint32_t state[4];   // chaining values A, B, C, D
    uint8_t buffer[64];  // pending input block
};
static_assert(sizeof(MD5Context) == 88, "MD5 context layout");

// The sixteen words of the Salsa20 input block in the standard order: constants at 0, 5, 10, 15,
// key at 1-4 and 11-14, IV at 6-7, the 64-bit block counter at 8-9 (low word first).
struct Salsa20Context {
    uint32_t input[16];
};
static_assert(sizeof(Salsa20Context) == 64, "Salsa20 context layout");

// (context) -> nothing; starts a new digest.
QV_API void QV_MD5_Starts(MD5Context* context);
// (context, bytes, length) -> nothing; feeds the bytes; a length of 0 or less does nothing.
QV_API void QV_MD5_Update(MD5Context* context, const uint8_t* input, int32_t length);
// (context, 16-byte output) -> nothing; pads and writes the digest.
QV_API void QV_MD5_Finish(MD5Context* context, uint8_t output[16]);
// (bytes, length, 16-byte output) -> nothing; the digest of one buffer.
QV_API void QV_MD5(const uint8_t* input, int32_t length, uint8_t output[16]);
// (bytes, length, 33-byte output) -> nothing; the digest as 32 lower-case hex digits and a zero.
QV_API void QV_MD5_Formatted(const uint8_t* input, uint32_t length, char output[33]);

// (context, key, key bits, IV bits) -> nothing; 256 bits takes a 32-byte key, any other size a
// 16-byte key used for both halves; the IV size is not used.
QV_API void QV_SALSA20_KeySetup(Salsa20Context* context, const uint8_t* key, uint32_t keyBits, uint32_t ivBits);
// (context, 8-byte IV) -> nothing; sets the IV and restarts the block counter at 0.
QV_API void QV_SALSA20_IVSetup(Salsa20Context* context, const uint8_t* iv);
// (context, input, output, length) -> nothing; output = input XOR key stream (may be in place).
// Each call starts on a fresh 64-byte block: the rest of a partly used block is dropped.
QV_API void QV_SALSA20_EncryptBytes(Salsa20Context* context, const uint8_t* input, uint8_t* output, uint32_t length);
// (context, input, output, length) -> nothing; the same operation as encryption.
QV_API void QV_SALSA20_DecryptBytes(Salsa20Context* context, const uint8_t* input, uint8_t* output, uint32_t length);
// (context, output, length) -> nothing; writes raw key stream.
QV_API void QV_SALSA20_KeystreamBytes(Salsa20Context* context, uint8_t* output, uint32_t length);
