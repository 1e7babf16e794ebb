#include "SettingCipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kDevice = "WM00112233445566778899aabbccddeeff00112233";

TEST(SettingCipher, StoresLowerCaseHexOfTheTextAndItsZeroAndReadsItBack)
{
    SettingCipher cipher(kDevice);
    std::string digest = "0123456789abcdef0123456789abcdef";
    std::string stored = cipher.Encipher("connection.epwd", digest);
    ASSERT_EQ(stored.size(), 66u);
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(cipher.Decipher("connection.epwd", stored), digest);
    EXPECT_EQ(cipher.Encipher("connection.epwd", ""), "");
}

// Values stored by earlier versions must keep reading back, so the stored bytes themselves are
// pinned: the key is the identifier's first 16 bytes, the IV the name's first 8 (zero-padded), and
// the text with its zero byte is enciphered from block 0 and written as lower-case hex.
TEST(SettingCipher, StoredFormatIsPinned)
{
    struct Case {
        const char* name;
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        { "connection.epwd", "0123456789abcdef0123456789abcdef",
          "9a18ab19796df1b576f884857e8bc86708476cfcfe8e7ca45b957e44910837a73b" },
        { "pwd", "secret", "be67a1989abc60" },
        // Past one 64-byte block of key stream.
        { "connection.epwd", "The quick brown fox jumps over the lazy dog, twice over: the quick brown fox.",
          "fe41fc0a3c2daee125e187957298c3215e1926efa0ce27e3108c7050971e72b553ee0b8779ceb57f5c2ec941121ed366"
          "bd0416d17ae83c7b1df54fd66542cb73bc1658b25e628d4e16fdbf0171c1" },
    };
    SettingCipher cipher(kDevice);
    for (const auto& c : cases) {
        EXPECT_EQ(cipher.Encipher(c.name, c.text), c.stored) << c.name;
        EXPECT_EQ(cipher.Decipher(c.name, c.stored), c.text) << c.name;
    }
}

TEST(SettingCipher, KeyAndIvMatter)
{
    SettingCipher cipher(kDevice);
    std::string stored = cipher.Encipher("connection.epwd", "secret");
    // Another device, or another name (the IV is its first 8 bytes), reads different bytes.
    EXPECT_NE(SettingCipher("WM99999999999999").Decipher("connection.epwd", stored), "secret");
    EXPECT_NE(cipher.Decipher("connexion.epwd", stored), "secret");
    // Only the first 8 bytes of the name are the IV.
    EXPECT_EQ(cipher.Decipher("connection.other", stored), "secret");
}

TEST(SettingCipher, OutsideInputIsReadOnlyAsFarAsItIsValid)
{
    SettingCipher cipher(kDevice);
    std::string stored = cipher.Encipher("connection.epwd", "abcdef");
    struct Case {
        const char* what;
        std::string stored;
        std::string text;
    };
    const Case cases[] = {
        { "shorter than a pair is kept as it is", "7", "7" },
        { "empty", "", "" },
        { "an odd last digit is ignored", stored + "f", "abcdef" },
        { "upper-case digits read the same", [&] {
              std::string upper = stored;
              for (char& c : upper)
                  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
              return upper;
          }(),
          "abcdef" },
        { "decoding stops at a pair that is not hex", stored.substr(0, 6) + "zz" + stored.substr(8), "abc" },
        { "a cut value has no zero and ends with its bytes", stored.substr(0, 8), "abcd" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cipher.Decipher("connection.epwd", c.stored), c.text) << c.what;
}

TEST(SettingCipher, NamesShorterThanTheIvArePadded)
{
    SettingCipher cipher(kDevice);
    for (const char* name : { "", "a", "pwd" }) {
        std::string stored = cipher.Encipher(name, "text");
        EXPECT_EQ(cipher.Decipher(name, stored), "text") << name;
    }
}

}
