// MD5 over nettle. The exported context keeps its own fixed layout (callers in other modules
// allocate it), so each call carries the state into nettle's context and back.
#include <api/Crypto.h>

#include <nettle/md5.h>
#include <nettle/version.h>

#include <cstring>

namespace {

// The byte count lives in the caller's context; nettle (since 3.0) counts whole blocks and the
// bytes pending.
static_assert(NETTLE_VERSION_MAJOR >= 3, "nettle's MD5 context counts blocks from 3.0 on");
md5_ctx Load(const MD5Context& context)
{
    md5_ctx ctx;
    uint64_t bytes = uint64_t(context.count[1]) << 32 | context.count[0];
    std::memcpy(ctx.state, context.state, sizeof ctx.state);
    ctx.count = bytes / MD5_BLOCK_SIZE;
    ctx.index = static_cast<unsigned>(bytes % MD5_BLOCK_SIZE);
    std::memcpy(ctx.block, context.buffer, sizeof ctx.block);
    return ctx;
}

void Store(const md5_ctx& ctx, MD5Context& context)
{
    uint64_t bytes = ctx.count * MD5_BLOCK_SIZE + ctx.index;
    context.count[0] = static_cast<uint32_t>(bytes);
    context.count[1] = static_cast<uint32_t>(bytes >> 32);
    std::memcpy(context.state, ctx.state, sizeof context.state);
    std::memcpy(context.buffer, ctx.block, sizeof context.buffer);
}

}

void QV_MD5_Starts(MD5Context* context)
{
    md5_ctx ctx;
    md5_init(&ctx);
    std::memset(context, 0, sizeof *context);
    Store(ctx, *context);
}

void QV_MD5_Update(MD5Context* context, const uint8_t* input, int32_t length)
{
    if (length <= 0)
        return;
    md5_ctx ctx = Load(*context);
    md5_update(&ctx, static_cast<size_t>(length), input);
    Store(ctx, *context);
}

void QV_MD5_Finish(MD5Context* context, uint8_t output[16])
{
    md5_ctx ctx = Load(*context);
    md5_digest(&ctx, MD5_DIGEST_SIZE, output);
}

void QV_MD5(const uint8_t* input, int32_t length, uint8_t output[16])
{
    md5_ctx ctx;
    md5_init(&ctx);
    if (length > 0)
        md5_update(&ctx, static_cast<size_t>(length), input);
    md5_digest(&ctx, MD5_DIGEST_SIZE, output);
}

void QV_MD5_Formatted(const uint8_t* input, uint32_t length, char output[33])
{
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, length, input);
    md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        output[2 * i] = digits[digest[i] >> 4];
        output[2 * i + 1] = digits[digest[i] & 15];
    }
    output[32] = 0;
}
