#include <api/Crypto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

struct Md5Case {
    std::string input;
    const char* digest;
};

// The test suite of RFC 1321.
const Md5Case kMd5Cases[] = {
    { "", "d41d8cd98f00b204e9800998ecf8427e" },
    { "a", "0cc175b9c0f1b6a831c399e269772661" },
    { "abc", "900150983cd24fb0d6963f7d28e17f72" },
    { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
    { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
    { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
    { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
      "57edf4a22be3c955ac49da2e2107b67a" },
};

TEST(Md5, ReproducesTheRfcSuiteInOneBufferAndFormatted)
{
    for (const auto& c : kMd5Cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.input.data());
        uint8_t digest[16];
        QV_MD5(bytes, static_cast<int32_t>(c.input.size()), digest);
        EXPECT_EQ(ToHex(digest, 16), c.digest) << c.input;
        char text[33];
        QV_MD5_Formatted(bytes, static_cast<uint32_t>(c.input.size()), text);
        EXPECT_EQ(std::string(text), c.digest) << c.input;
    }
}

TEST(Md5, PiecewiseUpdatesMatchOneBufferAcrossBlockBoundaries)
{
    std::string input(1000, '\0');
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>(i * 7 + 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    uint8_t whole[16];
    QV_MD5(bytes, static_cast<int32_t>(input.size()), whole);
    for (int32_t piece : { 1, 55, 56, 63, 64, 65, 127 }) {
        MD5Context context;
        QV_MD5_Starts(&context);
        for (int32_t at = 0; at < static_cast<int32_t>(input.size()); at += piece)
            QV_MD5_Update(&context, bytes + at, std::min(piece, static_cast<int32_t>(input.size()) - at));
        QV_MD5_Update(&context, bytes, 0);
        QV_MD5_Update(&context, bytes, -5);
        uint8_t digest[16];
        QV_MD5_Finish(&context, digest);
        EXPECT_EQ(ToHex(digest, 16), ToHex(whole, 16)) << "pieces of " << piece;
    }
}

struct Salsa20Case {
    const char* name;
    const char* key;
    uint32_t keyBits;
    const char* iv;
    size_t offset;
    const char* stream;
};

// ECRYPT verified test vectors, set 1 vector 0, for both key sizes.
const Salsa20Case kSalsa20Cases[] = {
    { "128-bit 0..63", "80000000000000000000000000000000", 128, "0000000000000000", 0,
      "4dfa5e481da23ea09a31022050859936da52fcee218005164f267cb65f5cfd7f"
      "2b4f97e0ff16924a52df269515110a07f9e460bc65ef95da58f740b7d1dbb0aa" },
    { "128-bit 192..255", "80000000000000000000000000000000", 128, "0000000000000000", 192,
      "da9c1581f429e0a00f7d67e23b730676783b262e8eb43a25f55fb90b3e753aef"
      "8c6713ec66c51881111593ccb3e8cb8f8de124080501eeeb389c4bcb6977cf95" },
    { "256-bit 0..63", "8000000000000000000000000000000000000000000000000000000000000000", 256,
      "0000000000000000", 0,
      "e3be8fdd8beca2e3ea8ef9475b29a6e7003951e1097a5c38d23b7a5fad9f6844"
      "b22c97559e2723c7cbbd3fe4fc8d9a0744652a83e72a9c461876af4d7ef1a117" },
    { "256-bit 192..255", "8000000000000000000000000000000000000000000000000000000000000000", 256,
      "0000000000000000", 192,
      "57be81f47b17d9ae7c4ff15429a73e10acf250ed3a90a93c711308a74c6216a9"
      "ed84cd126da7f28e8abf8bb63517e1ca98e712f4fb2e1a6aed9fdc73291faa17" },
};

TEST(Salsa20, ReproducesEcryptVectors)
{
    for (const auto& c : kSalsa20Cases) {
        std::vector<uint8_t> key = FromHex(c.key);
        std::vector<uint8_t> iv = FromHex(c.iv);
        Salsa20Context context;
        QV_SALSA20_KeySetup(&context, key.data(), c.keyBits, 64);
        QV_SALSA20_IVSetup(&context, iv.data());
        std::vector<uint8_t> stream(c.offset + 64, 0xAA);
        QV_SALSA20_KeystreamBytes(&context, stream.data(), static_cast<uint32_t>(stream.size()));
        EXPECT_EQ(ToHex(stream.data() + c.offset, 64), c.stream) << c.name;
    }
}

TEST(Salsa20, EachCallStartsOnAFreshBlock)
{
    const uint8_t key[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const uint8_t iv[8] = { 8, 7, 6, 5, 4, 3, 2, 1 };
    std::vector<uint8_t> plain(100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    auto encrypt = [&](std::initializer_list<uint32_t> pieces) {
        Salsa20Context context;
        QV_SALSA20_KeySetup(&context, key, 128, 64);
        QV_SALSA20_IVSetup(&context, iv);
        std::vector<uint8_t> out(plain.size());
        uint32_t at = 0;
        for (uint32_t n : pieces) {
            QV_SALSA20_EncryptBytes(&context, plain.data() + at, out.data() + at, n);
            at += n;
        }
        return out;
    };
    std::vector<uint8_t> whole = encrypt({ 100 });
    std::vector<uint8_t> halves = encrypt({ 50, 50 });
    std::vector<uint8_t> blockThenRest = encrypt({ 64, 36 });
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 50, halves.begin()));
    EXPECT_FALSE(std::equal(whole.begin() + 50, whole.end(), halves.begin() + 50));
    EXPECT_EQ(blockThenRest, whole);

    // Decryption is the same operation, also in place.
    Salsa20Context context;
    QV_SALSA20_KeySetup(&context, key, 128, 64);
    QV_SALSA20_IVSetup(&context, iv);
    QV_SALSA20_DecryptBytes(&context, whole.data(), whole.data(), static_cast<uint32_t>(whole.size()));
    EXPECT_EQ(whole, plain);
}

TEST(Salsa20, IvSetupRestartsTheCounter)
{
    const uint8_t key[32] = { 0x80 };
    const uint8_t iv[8] = {};
    Salsa20Context context;
    QV_SALSA20_KeySetup(&context, key, 256, 64);
    QV_SALSA20_IVSetup(&context, iv);
    uint8_t first[64];
    QV_SALSA20_KeystreamBytes(&context, first, 64);
    EXPECT_EQ(context.input[8], 1u);
    QV_SALSA20_IVSetup(&context, iv);
    uint8_t again[64];
    QV_SALSA20_KeystreamBytes(&context, again, 64);
    EXPECT_EQ(ToHex(first, 64), ToHex(again, 64));
}

TEST(Salsa20, CounterCarriesIntoTheHighWord)
{
    const uint8_t key[16] = {};
    const uint8_t iv[8] = {};
    Salsa20Context context;
    QV_SALSA20_KeySetup(&context, key, 128, 64);
    QV_SALSA20_IVSetup(&context, iv);
    context.input[8] = 0xFFFFFFFF;
    uint8_t block[64];
    QV_SALSA20_KeystreamBytes(&context, block, 64);
    EXPECT_EQ(context.input[8], 0u);
    EXPECT_EQ(context.input[9], 1u);
}

}
