#include "controls/EditBuffer.h"
#include "controls/EditLayout.h"
#include "controls/TextCase.h"

#include <gtest/gtest.h>

using platform::controls::EditBuffer;
using platform::controls::EditLayout;

namespace {

TEST(ControlsEditBuffer, TypingRespectsTheLimitAndKeepsTheCaretAfterTheInsertion)
{
    EditBuffer buffer;
    buffer.set_limit(5);
    EXPECT_TRUE(buffer.type(u"abc"));
    EXPECT_TRUE(buffer.type(u"defg"));
    EXPECT_EQ(buffer.text(), u"abcde");
    EXPECT_EQ(buffer.caret(), 5);
    EXPECT_FALSE(buffer.type(u"x")) << "a full field refuses input";
    buffer.set_selection(1, 3);
    EXPECT_TRUE(buffer.type(u"XYZ"));
    EXPECT_EQ(buffer.text(), u"aXYde") << "a replaced selection frees room, the rest is cut";
}

TEST(ControlsEditBuffer, SetTextIgnoresTheLimitAndForgetsUndo)
{
    EditBuffer buffer;
    buffer.set_limit(3);
    buffer.type(u"ab");
    buffer.set_text(u"longer text");
    EXPECT_EQ(buffer.text(), u"longer text");
    EXPECT_EQ(buffer.caret(), 0);
    EXPECT_FALSE(buffer.can_undo());
}

struct SelectionCase {
    const char* name;
    int start;
    int end;
    int want_start;
    int want_end;
};

class ControlsEditSelection : public testing::TestWithParam<SelectionCase> { };

TEST_P(ControlsEditSelection, FollowsSetSelRules)
{
    const auto& c = GetParam();
    EditBuffer buffer;
    buffer.set_text(u"hello world");
    buffer.set_selection(2, 4);
    buffer.set_selection(c.start, c.end);
    EXPECT_EQ(buffer.selection_start(), c.want_start);
    EXPECT_EQ(buffer.selection_end(), c.want_end);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsEditSelection, testing::Values(
    SelectionCase { "all", 0, -1, 0, 11 },
    SelectionCase { "reversed", 7, 3, 3, 7 },
    SelectionCase { "past the end", 5, 99, 5, 11 },
    SelectionCase { "minus one deselects at the caret", -1, 0, 4, 4 },
    SelectionCase { "caret only", 6, 6, 6, 6 }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST(ControlsEditBuffer, UndoRevertsTypingAsOneStepAndUndoAgainRedoes)
{
    EditBuffer buffer;
    buffer.set_text(u"ab");
    buffer.move_caret(2, false);
    buffer.type(u"c");
    buffer.type(u"d");
    buffer.type(u"e");
    ASSERT_TRUE(buffer.undo());
    EXPECT_EQ(buffer.text(), u"ab");
    ASSERT_TRUE(buffer.undo());
    EXPECT_EQ(buffer.text(), u"abcde");
}

TEST(ControlsEditBuffer, UndoOfAReplacementRestoresTheRemovedText)
{
    EditBuffer buffer;
    buffer.set_text(u"one two three");
    buffer.set_selection(4, 7);
    buffer.replace_selection(u"2", true);
    EXPECT_EQ(buffer.text(), u"one 2 three");
    buffer.undo();
    EXPECT_EQ(buffer.text(), u"one two three");
    EXPECT_EQ(buffer.selection_start(), 4);
    EXPECT_EQ(buffer.selection_end(), 7);
}

TEST(ControlsEditBuffer, ReplaceWithoutUndoClearsTheUndoStep)
{
    EditBuffer buffer;
    buffer.type(u"x");
    buffer.replace_selection(u"y", false);
    EXPECT_FALSE(buffer.can_undo());
}

TEST(ControlsEditBuffer, BackspaceRemovesALineBreakInOneStep)
{
    EditBuffer buffer;
    buffer.set_text(u"a\r\nb");
    buffer.move_caret(3, false);
    EXPECT_TRUE(buffer.delete_backward());
    EXPECT_EQ(buffer.text(), u"ab");
    EXPECT_EQ(buffer.caret(), 1);
    buffer.move_caret(0, false);
    EXPECT_FALSE(buffer.delete_backward());
}

TEST(ControlsEditBuffer, WordBoundariesForDoubleTaps)
{
    EditBuffer buffer;
    buffer.set_text(u"say hello there");
    EXPECT_EQ(buffer.word_start(6), 4);
    EXPECT_EQ(buffer.word_end(6), 9);
    EXPECT_EQ(buffer.next_word(0), 4);
    EXPECT_EQ(buffer.previous_word(10), 4);
}

// Every character is 10 pixels wide.
int Fixed(std::u16string_view text)
{
    return static_cast<int>(text.size()) * 10;
}

struct LayoutCase {
    const char* name;
    const char16_t* text;
    int width;
    bool wrap;
    std::vector<std::u16string> lines;
};

class ControlsEditLayout : public testing::TestWithParam<LayoutCase> { };

TEST_P(ControlsEditLayout, BreaksLines)
{
    const auto& c = GetParam();
    EditLayout layout;
    std::u16string text = c.text;
    layout.layout(text, c.width, c.wrap, Fixed);
    std::vector<std::u16string> got;
    for (const auto& line : layout.lines())
        got.push_back(text.substr(line.start, line.length));
    EXPECT_EQ(got, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsEditLayout, testing::Values(
    LayoutCase { "empty", u"", 100, true, { u"" } },
    LayoutCase { "hard breaks", u"ab\r\ncd\r\n", 100, true, { u"ab", u"cd", u"" } },
    LayoutCase { "lone newline", u"ab\ncd", 100, false, { u"ab", u"cd" } },
    LayoutCase { "word wrap", u"the quick brown fox", 100, true, { u"the quick ", u"brown fox" } },
    LayoutCase { "blanks hang", u"abc    def", 50, true, { u"abc    ", u"def" } },
    LayoutCase { "long word is cut", u"abcdefghijkl", 50, true, { u"abcde", u"fghij", u"kl" } },
    LayoutCase { "no wrap", u"the quick brown fox", 50, false, { u"the quick brown fox" } }),
    [](const auto& info) { std::string n = info.param.name; for (char& ch : n) if (!isalnum(ch)) ch = '_'; return n; });

TEST(ControlsEditLayout, LineFromCharPutsASoftBreakPositionOnTheNextLine)
{
    EditLayout layout;
    std::u16string text = u"aaaa bbbb\r\ncc";
    layout.layout(text, 50, true, Fixed);
    ASSERT_EQ(layout.line_count(), 3);
    EXPECT_EQ(layout.line_from_char(0), 0);
    EXPECT_EQ(layout.line_from_char(4), 0);
    EXPECT_EQ(layout.line_from_char(5), 1) << "the first character after the soft break";
    EXPECT_EQ(layout.line_from_char(9), 1) << "before the hard break";
    EXPECT_EQ(layout.line_from_char(11), 2);
    EXPECT_EQ(layout.line_from_char(13), 2);
    EXPECT_EQ(layout.line_index(2), 11);
    EXPECT_EQ(layout.line_length(1), 4);
    EXPECT_EQ(layout.line_index(3), -1);
}

struct CapitalCase {
    const char16_t* before;
    bool all_words;
    bool capital;
};

class ControlsCapitalisation : public testing::TestWithParam<CapitalCase> { };

TEST_P(ControlsCapitalisation, StartsOfSentences)
{
    const auto& c = GetParam();
    EXPECT_EQ(platform::controls::StartsCapitalisedWord(c.before, c.all_words), c.capital);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlsCapitalisation, testing::Values(
    CapitalCase { u"", false, true },
    CapitalCase { u"Hello", false, false },
    CapitalCase { u"Hello ", false, false },
    CapitalCase { u"Hello. ", false, true },
    CapitalCase { u"Really?  ", false, true },
    CapitalCase { u"Wow!", false, false },
    CapitalCase { u"line\r\n", false, true },
    CapitalCase { u"Hello ", true, true },
    CapitalCase { u"e.g", true, false }));

TEST(ControlsTextCase, FoldsLatinGreekAndCyrillic)
{
    using platform::controls::StartsWithIgnoringCase;
    EXPECT_TRUE(StartsWithIgnoringCase(u"Über alles", u"üBER"));
    EXPECT_TRUE(StartsWithIgnoringCase(u"ŁÓDŹ", u"łódź"));
    EXPECT_TRUE(StartsWithIgnoringCase(u"Москва", u"мОСК"));
    EXPECT_TRUE(StartsWithIgnoringCase(u"Ωμέγα", u"ωμ"));
    EXPECT_FALSE(StartsWithIgnoringCase(u"ab", u"abc"));
}

}
