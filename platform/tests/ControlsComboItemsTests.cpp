#include "controls/ComboItems.h"

#include <gtest/gtest.h>

using platform::controls::ComboItems;

namespace {

ComboItems Languages()
{
    ComboItems items;
    for (const char16_t* t : { u"English", u"Deutsch", u"español", u"Español (México)", u"Eesti" })
        items.add(t, false);
    return items;
}

struct FindCase {
    const char* name;
    int start;
    const char16_t* prefix;
    int found;
};

class ControlsComboFind : public testing::TestWithParam<FindCase> { };

TEST_P(ControlsComboFind, SearchesByPrefixIgnoringCaseAndWraps)
{
    const auto& c = GetParam();
    EXPECT_EQ(Languages().find_prefix(c.start, c.prefix), c.found);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsComboFind, testing::Values(
    FindCase { "from the top", -1, u"e", 0 },
    FindCase { "after an index", 0, u"e", 2 },
    FindCase { "case insensitive non ascii", -1, u"ESPAÑOL", 2 },
    FindCase { "wraps around", 4, u"en", 0 },
    FindCase { "searches after the start", 2, u"español", 3 },
    FindCase { "none", -1, u"fr", -1 },
    FindCase { "empty prefix matches the next", 1, u"", 2 }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST(ControlsComboItems, ExactSearchNeedsTheWholeText)
{
    ComboItems items = Languages();
    EXPECT_EQ(items.find_exact(-1, u"ESPAÑOL"), 2);
    EXPECT_EQ(items.find_exact(-1, u"Esp"), -1);
}

TEST(ControlsComboItems, SelectionFollowsInsertionsAndDeletions)
{
    ComboItems items = Languages();
    ASSERT_TRUE(items.select(2));
    items.insert(0, u"Afrikaans");
    EXPECT_EQ(items.selection(), 3);
    items.erase(1);
    EXPECT_EQ(items.selection(), 2);
    items.erase(2);
    EXPECT_EQ(items.selection(), -1);
    EXPECT_FALSE(items.select(42));
    EXPECT_EQ(items.selection(), -1);
    EXPECT_EQ(items.insert(99, u"x"), -1);
    EXPECT_EQ(items.erase(-3), -1);
}

TEST(ControlsComboItems, SortedAddKeepsCaseInsensitiveOrder)
{
    ComboItems items;
    for (const char16_t* t : { u"pear", u"Apple", u"banana", u"apple pie" })
        items.add(t, true);
    std::vector<std::u16string> got;
    for (int i = 0; i < items.count(); ++i)
        got.push_back(*items.text(i));
    EXPECT_EQ(got, (std::vector<std::u16string> { u"Apple", u"apple pie", u"banana", u"pear" }));
}

}
