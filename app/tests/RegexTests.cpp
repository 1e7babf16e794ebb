// The patterns of server-sent forms: which whole texts a pattern accepts under the engine's rules
// (the first way that works, never retried), the compile errors, and what the node array holds.
#include "accounts/Regex.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>

namespace {

struct MatchCase {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
};

bool Matches(const char16_t* pattern, const std::u16string& text)
{
    const WCHAR* error = nullptr;
    std::unique_ptr<Regex> regex = Regex::Compile(pattern, &error);
    EXPECT_TRUE(regex) << std::string(pattern, pattern + std::char_traits<char16_t>::length(pattern));
    return regex && regex->MatchesWhole(text.c_str(), text.size());
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

TEST(Regex, WholeTexts)
{
    const MatchCase cases[] = {
        // A repetition stops at the first count after which the next node matches.
        { u"a*ab", u"aaab", false },
        { u"a*ab", u"ab", false },
        { u"a*b", u"aaab", true },
        { u"a*", u"", true },
        // The first alternative that matches wins and is not retried.
        { u"(a|ab)c", u"abc", false },
        { u"(a|ab)c", u"ac", true },
        { u"(ab|a)c", u"abc", true },
        { u"ab|cd", u"cd", true },
        { u"x(?:ab|cd)y", u"xcdy", true },
        { u"a.?", u"a", true },
        { u"a.?", u"ab", true },
        { u"a[^x]", u"a", false },
        { u"a[^x]", u"ay", true },
        { u"a[^x]", u"ax", false },
        { u"a{2,3}", u"a", false },
        { u"a{2,3}", u"aa", true },
        { u"a{2,3}", u"aaa", true },
        { u"a{2,3}", u"aaaa", false },
        { u"a{2}", u"aa", true },
        { u"a{2,}", u"aaaaa", true },
        { u"a+", u"", false },
        // Anchors change nothing in a whole-text check.
        { u"^abc$", u"abc", true },
        { u"abc", u"abc", true },
        { u"^abc$", u"abcd", false },
        { u"abc", u"abcd", false },
        // Class letters; case always matters.
        { u"\\w+", u"ab_9", true },
        { u"\\w+", u"a-b", false },
        { u"[a-z]+", u"Abc", false },
        { u"[a-z]+", u"abc", true },
        { u"\\d+", u"0123456789", true },
        { u"\\d+", u"12a", false },
        { u"\\D\\S\\W", u"x!#", true },
        { u"\\u\\l+", u"Anna", true },
        { u"\\u\\l+", u"anna", false },
        { u"\\x+", u"00fF", true },
        { u"\\x+", u"0g", false },
        { u"\\p\\P", u".a", true },
        { u"\\a+", u"\u00e9t\u00e9", true },
        { u"\\A", u"1", true },
        { u"a\\sb", u"a\tb", true },
        { u"[\\d_]+", u"1_2", true },
        { u"[-a]+", u"a-a", true },
        { u"[a\\-z]+", u"-az", true },
        // Escapes.
        { u"a\\.b", u"a.b", true },
        { u"a\\.b", u"axb", false },
        { u"\\t", u"\t", true },
        { u"[\\n]", u"\n", true },
        { u"\\(x\\)", u"(x)", true },
        // Inside brackets "\b" is the letter b; outside, a word boundary.
        { u"[\\b]", u"b", true },
        { u"a\\bb", u"ab", false },
        { u"\\bab", u"ab", true },
        { u"\\Bab", u"ab", false },
        { u"ab\\b", u"ab", true },
        { u"a \\b", u"a ", false },
        // Characters that begin an element stand for themselves.
        { u"?a", u"?a", true },
        { u"a*?", u"aa?", true },
        // The usual shapes of form fields.
        { u"[0-9]{1,5}", u"5222", true },
        { u"[0-9]{1,5}", u"52x2", false },
        { u"[0-9]{1,5}", u"123456", false },
        { u"[^@ ]+@[^@ ]+", u"jo@example.org", true },
        { u"[^@ ]+@[^@ ]+", u"jo example", false },
        { u"(\\w|\\.)+", u"first.last", true },
        // A repetition of something that can match nothing ends instead of running forever.
        { u"(a*)*b", u"aab", true },
        { u"(a*)*", u"b", false },
        { u"(a?)*c", u"c", true },
        { u"(a*){3}x", u"x", true },
        { u"(a*){3,2}x", u"x", false },
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(Matches(c.pattern, c.text), c.matches) << Narrow(c.pattern) << " on " << Narrow(c.text);
}

TEST(Regex, CompileErrors)
{
    struct ErrorCase {
        const char16_t* pattern;
        const char16_t* error;
    };
    const ErrorCase cases[] = {
        { u"[b-a]", u"invalid range" },
        { u"[\\d-z]", u"cannot use character classes in ranges" },
        { u"[a-c-e]", u"invalid range" },
        // A dash after a member starts a range, here up to "]".
        { u"[_-]", u"invalid range" },
        { u"[]", u"empty class" },
        { u"[^]", u"empty class" },
        { u"a)", u"unexpected character" },
        { u"a**", u"unexpected character" },
        { u"a*+", u"unexpected character" },
        { u"(?x)", u"expected paren" },
        { u"(a", u"expected paren" },
        { u"()", u"expected paren" },
        { u"a{1,2", u"expected paren" },
        { u"a{x}", u"number expected" },
        { u"a{", u"number expected" },
        { u"a{1x}", u", or } expected" },
        { u"a{1234567890}", u"overflow in numeric constant" },
        { u"a{1,1234567890}", u"overflow in numeric constant" },
        { u"[abc", u"letter expected" },
        { u"a\\", u"letter expected" },
        { u"[a\\", u"letter expected" },
        { u"[a-\\", u"letter expected" },
        { u"a\x01", u"letter expected" },
        { u"", u"letter expected" },
        { u"a|", u"letter expected" },
    };
    for (const auto& c : cases) {
        const WCHAR* error = nullptr;
        EXPECT_FALSE(Regex::Compile(c.pattern, &error)) << Narrow(c.pattern);
        EXPECT_EQ(error ? std::u16string(error) : std::u16string(), c.error) << Narrow(c.pattern);
    }
    // Without a place for the text the error still refuses the pattern.
    EXPECT_FALSE(Regex::Compile(u"[b-a]"));
}

TEST(Regex, NodesOfAPattern)
{
    std::unique_ptr<Regex> regex = Regex::Compile(u"(a|b)[^x-z]{2,}");
    ASSERT_TRUE(regex);
    const std::vector<RegexNode>& nodes = regex->Nodes();
    EXPECT_EQ(regex->GroupCount(), 2);
    // The root is group 0; the repetition stands for the class in the root's chain.
    ASSERT_EQ(nodes[0].type, Regex::kCapture);
    EXPECT_EQ(nodes[0].right, 0);
    const RegexNode& group = nodes[nodes[0].left];
    EXPECT_EQ(group.type, Regex::kCapture);
    EXPECT_EQ(group.right, 1);
    const RegexNode& alternation = nodes[group.left];
    EXPECT_EQ(alternation.type, Regex::kAlternation);
    EXPECT_EQ(nodes[alternation.left].type, u'a');
    EXPECT_EQ(nodes[alternation.right].type, u'b');
    const RegexNode& repeat = nodes[group.next];
    EXPECT_EQ(repeat.type, Regex::kRepeat);
    EXPECT_EQ(repeat.right, 2 << 16 | Regex::kNoMaximum);
    const RegexNode& negated = nodes[repeat.left];
    EXPECT_EQ(negated.type, Regex::kNegatedClass);
    const RegexNode& range = nodes[negated.left];
    EXPECT_EQ(range.type, Regex::kRange);
    EXPECT_EQ(range.left, u'x');
    EXPECT_EQ(range.right, u'z');
    EXPECT_EQ(range.next, -1);
}

// Servers list the accepted values as alternatives: their number is no nesting, and matching
// walks them without a stack frame each.
TEST(Regex, ManyAlternativesCompile)
{
    // Six digits each: no alternative is the start of another.
    auto word = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "v%06d", i);
        return std::u16string(text, text + 7);
    };
    for (int count : { 300, 100000 }) {
        SCOPED_TRACE(count);
        std::u16string pattern = u"(";
        for (int i = 0; i < count; ++i)
            pattern += (i ? u"|" : u"") + word(i);
        pattern += u")!";
        const WCHAR* error = nullptr;
        std::unique_ptr<Regex> regex = Regex::Compile(pattern.c_str(), &error);
        ASSERT_TRUE(regex) << (error ? Narrow(error) : std::string());
        const struct {
            std::u16string text;
            bool matches;
        } cases[] = {
            { word(0) + u"!", true },
            { word(count / 2) + u"!", true },
            { word(count - 1) + u"!", true },
            { word(count) + u"!", false },
            { word(count - 1), false },
        };
        for (const auto& c : cases)
            EXPECT_EQ(regex->MatchesWhole(c.text.c_str(), c.text.size()), c.matches) << Narrow(c.text);
    }
    // A bar inside a group ends at the group; "^" may open any alternative.
    const MatchCase cases[] = {
        { u"x(a|b|c)y", u"xcy", true }, { u"x(a|b|c)y", u"xdy", false }, { u"a|^b|c", u"b", true },
        { u"(a|b)|(c|d)", u"d", true }, { u"(a|b)|(c|d)", u"e", false }, { u"a||b", u"|b", true },
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(Matches(c.pattern, c.text), c.matches) << Narrow(c.pattern) << " / " << Narrow(c.text);
}

TEST(Regex, HostilePatternsAndTexts)
{
    // Nesting deep enough to exhaust the stack is refused.
    std::u16string deep(100000, u'(');
    deep += u'a';
    deep += std::u16string(100000, u')');
    EXPECT_FALSE(Regex::Compile(deep.c_str()));
    // Moderate nesting works, and a long text is matched without recursion per character.
    std::u16string nested(50, u'(');
    nested += u"a+";
    nested += std::u16string(50, u')');
    std::unique_ptr<Regex> regex = Regex::Compile(nested.c_str());
    ASSERT_TRUE(regex);
    const std::u16string text(200000, u'a');
    EXPECT_TRUE(regex->MatchesWhole(text.c_str(), text.size()));
    // Counts beyond 16 bits do not wrap round to small ones.
    EXPECT_FALSE(Matches(u"a{65536}", u""));
    EXPECT_FALSE(Matches(u"a{65537}", u"a"));
    // 65535 is the 16-bit "no maximum"; one less is a maximum like any other.
    const struct {
        const char16_t* pattern;
        size_t length;
        bool matches;
    } counts[] = {
        { u"a{0,65535}", 70000, true }, { u"a{65535}", 70000, true },   { u"a{65535}", 65534, false },
        { u"a{0,65534}", 65534, true }, { u"a{0,65534}", 65535, false }, { u"a{1,65536}", 70000, true },
    };
    for (const auto& c : counts)
        EXPECT_EQ(Matches(c.pattern, std::u16string(c.length, u'a')), c.matches) << Narrow(c.pattern) << " " << c.length;
    // A match never reads past the text's end: the text here is not terminated.
    const char16_t unterminated[] = { u'a', u'b', u'c' };
    std::unique_ptr<Regex> boundary = Regex::Compile(u"abc\\b");
    ASSERT_TRUE(boundary);
    EXPECT_TRUE(boundary->MatchesWhole(unterminated, 3));
}

}
