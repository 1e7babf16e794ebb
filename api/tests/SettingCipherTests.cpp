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
