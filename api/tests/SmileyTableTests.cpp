#include <api/Icons.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct SmileyCase {
    std::u16string text;
    int32_t cell; // -1: not a code
};

TEST(SmileyCodes, RecognisedTexts)
{
    const SmileyCase cases[] = {
        { u"(ninja)", 21 }, { u"(NINJA)", 21 }, { u"(Ninja)", -1 },
        { u":p", 29 }, { u":P", 29 }, { u":-p", 29 },
        { u"<3", 13 }, { u"(L)", 13 }, { u"(l)", 13 },
        { u"O:-)", 0 }, { u"o:-)", 0 }, { u":(", 32 }, { u":-(", 32 },
        { u":s", 41 }, { u":-S", 41 }, { u":[", 41 }, { u"(:|", 44 },
        { u"(pl)", 8 }, { u"(PL)", 8 }, { u"(Pl)", -1 },
        { u":ar!", 26 }, { u":AR!", 26 }, { u"+o(", 33 }, { u"+O(", 33 },
        // Only a whole text counts.
        { u":-) ", -1 }, { u" :-)", -1 }, { u":-)x", -1 }, { u":", -1 }, { u"", -1 }, { u"hello", -1 },
    };
    for (const SmileyCase& c : cases) {
        int32_t x = -5, y = -5, width = -5, height = -5;
        int32_t found = QV_GetSmileyStripOffset(c.text.c_str(), &x, &y, &width, &height);
        std::string label(c.text.begin(), c.text.end());
        if (c.cell < 0) {
            EXPECT_EQ(found, 0) << label;
            EXPECT_EQ(x + y + width + height, -20) << label;
            continue;
        }
        ASSERT_EQ(found, 1) << label;
        EXPECT_EQ(x, 18 * c.cell) << label;
        EXPECT_EQ(y, 0) << label;
        EXPECT_EQ(width, 18) << label;
        EXPECT_EQ(height, 16) << label;
    }
}

TEST(SmileyCodes, EveryCellHasACode)
{
    // All 45 cells of the 810-pixel strip are reachable through some code.
    const char16_t* firstCodes[] = {
        u"(A)", u":@", u"<:o)", u"(H)", u":'(", u"(6)", u"(B)", u":$", u"(pl)", u"(^)", u"(pi)", u"(G)",
        u"8-|", u"<3", u"(U)", u"({)", u"(})", u":x", u"(K)", u":))", u"(D)", u"(ninja)", u"+1", u"-1",
        u"(N)", u"(Y)", u":ar!", u":|", u":-#", u":P", u"(F)", u"(W)", u":(", u"+o(", u"|-)", u":)", u":D",
        u":>", u":-,", u"(*)", u":O", u":/", u";)", u"8o|", u"(:|",
    };
    int32_t cell = 0;
    for (const char16_t* code : firstCodes) {
        int32_t x, y, width, height;
        ASSERT_EQ(QV_GetSmileyStripOffset(code, &x, &y, &width, &height), 1);
        EXPECT_EQ(x, 18 * cell);
        ++cell;
    }
    EXPECT_EQ(cell, 45);
}

}
