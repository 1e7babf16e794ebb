// Salsa20/20 over nettle. nettle's context is the same sixteen input words in the same order as
// the exported one, so each call copies them across rather than casting between the two types.
#include <api/Crypto.h>

#include <nettle/salsa20.h>

#include <cstring>

namespace {

static_assert(sizeof(salsa20_ctx) == sizeof(Salsa20Context), "both contexts are the sixteen input words");

salsa20_ctx Load(const Salsa20Context& context)
{
    salsa20_ctx ctx;
    std::memcpy(ctx.input, context.input, sizeof ctx.input);
    return ctx;
}

void Store(const salsa20_ctx& ctx, Salsa20Context& context)
{
    std::memcpy(context.input, ctx.input, sizeof context.input);
}

}

void QV_SALSA20_KeySetup(Salsa20Context* context, const uint8_t* key, uint32_t keyBits, uint32_t)
{
    salsa20_ctx ctx = Load(*context);
    if (keyBits == 256)
        salsa20_256_set_key(&ctx, key);
    else
        salsa20_128_set_key(&ctx, key);
    Store(ctx, *context);
}

void QV_SALSA20_IVSetup(Salsa20Context* context, const uint8_t* iv)
{
    salsa20_ctx ctx = Load(*context);
    salsa20_set_nonce(&ctx, iv);
    Store(ctx, *context);
}

// nettle also starts each call on a fresh block and counts the partial one.
void QV_SALSA20_EncryptBytes(Salsa20Context* context, const uint8_t* input, uint8_t* output, uint32_t length)
{
    if (length == 0)
        return;
    salsa20_ctx ctx = Load(*context);
    salsa20_crypt(&ctx, length, output, input);
    Store(ctx, *context);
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
