#include "accounts/Regex.h"

#include <winnls.h>

namespace {

// Deeper patterns are refused: parsing and matching recurse once per level.
constexpr int32_t kMaxDepth = 200;
// Counts are kept in 16 bits: 65535 as a maximum means none, and a larger count is held at it
// rather than wrapping round to a small one.
constexpr int32_t kMaxCount = 0xFFFF;

// The platform's classes of one unit (CT_CTYPE1 bits).
WORD Classes(WCHAR unit)
{
    WORD types = 0;
    GetStringTypeW(CT_CTYPE1, &unit, 1, &types);
    return types;
}

bool IsPrintable(WCHAR unit)
{
    return (Classes(unit) & (C1_BLANK | C1_PUNCT | C1_ALPHA | C1_DIGIT)) != 0;
}

bool IsClassLetter(WCHAR letter)
{
    switch (letter) {
    case u'a': case u'A': case u'c': case u'C': case u'd': case u'D': case u'l': case u'p': case u'P':
    case u's': case u'S': case u'u': case u'w': case u'W': case u'x': case u'X':
        return true;
    default:
        return false;
    }
}

bool InClass(WCHAR letter, WCHAR unit)
{
    const WORD classes = Classes(unit);
    const bool word = (classes & (C1_ALPHA | C1_DIGIT)) != 0 || unit == u'_';
    switch (letter) {
    case u'a': return classes & C1_ALPHA;
    case u'A': return !(classes & C1_ALPHA);
    case u'c': return classes & C1_CNTRL;
    case u'C': return !(classes & C1_CNTRL);
    case u'd': return classes & C1_DIGIT;
    case u'D': return !(classes & C1_DIGIT);
    case u'l': return classes & C1_LOWER;
    case u'p': return classes & C1_PUNCT;
    case u'P': return !(classes & C1_PUNCT);
    case u's': return classes & C1_SPACE;
    case u'S': return !(classes & C1_SPACE);
    case u'u': return classes & C1_UPPER;
    case u'w': return word;
    case u'W': return !word;
    case u'x': return classes & C1_XDIGIT;
    case u'X': return !(classes & C1_XDIGIT);
    default: return false;
    }
}

bool IsSpace(WCHAR unit)
{
    return (Classes(unit) & C1_SPACE) != 0;
}

bool IsCountDigit(WCHAR unit)
{
    return unit >= u'0' && unit <= u'9';
}

WCHAR Escaped(WCHAR unit)
{
    switch (unit) {
    case u'f': return 12;
    case u'n': return 10;
    case u'r': return 13;
    case u't': return 9;
    case u'v': return 11;
    default: return unit;
    }
}

int32_t Minimum(const RegexNode& repeat)
{
    return static_cast<int32_t>(static_cast<uint32_t>(repeat.right) >> 16);
}

int32_t Maximum(const RegexNode& repeat)
{
    return repeat.right & 0xFFFF;
}

}

std::unique_ptr<Regex> Regex::Compile(const WCHAR* pattern, const WCHAR** error)
{
    if (!pattern)
        pattern = u"";
    std::unique_ptr<Regex> regex(new Regex());
    regex->m_cursor = pattern;
    regex->m_nodes.reserve(2 * wcslen(pattern) + 1);
    try {
        regex->m_root = regex->NewNode(kCapture);
        const int32_t chain = regex->ParseExpression();
        regex->m_nodes[regex->m_root].left = chain;
        if (*regex->m_cursor != 0)
            Fail(u"unexpected character");
    } catch (const CompileError& failure) {
        if (error)
            *error = failure.text;
        return nullptr;
    }
    regex->m_cursor = nullptr;
    regex->m_captures.assign(regex->m_groupCount, Capture {});
    return regex;
}

void Regex::Fail(const WCHAR* text)
{
    throw CompileError { text };
}

int32_t Regex::NewNode(int32_t type)
{
    RegexNode node;
    node.type = type;
    if (type == kCapture)
        node.right = m_groupCount++;
    m_nodes.push_back(node);
    return static_cast<int32_t>(m_nodes.size() - 1);
}

int32_t Regex::ParseExpression()
{
    // One level per group: the alternatives of a level are read in a loop, so a long list of
    // them costs no depth.
    if (++m_depth > kMaxDepth)
        Fail(u"expression nested too deeply");
    int32_t result = -1;
    int32_t open = -1; // the alternation still waiting for its second alternative
    for (;;) {
        int32_t alternative = -1;
        int32_t start = -1;
        if (*m_cursor == u'^') {
            ++m_cursor;
            start = NewNode(kStart);
        }
        alternative = ParseSequence();
        if (start >= 0) {
            m_nodes[start].next = alternative;
            alternative = start;
        }
        if (*m_cursor == u'|') {
            ++m_cursor;
            // Everything after the bar up to the end of the enclosing group is the second
            // alternative: the alternations nest to the right.
            const int32_t alternation = NewNode(kAlternation);
            m_nodes[alternation].left = alternative;
            alternative = alternation;
        }
        if (open >= 0)
            m_nodes[open].right = alternative;
        else
            result = alternative;
        if (m_nodes[alternative].type != kAlternation || m_nodes[alternative].right >= 0)
            break;
        open = alternative;
    }
    --m_depth;
    return result;
}

int32_t Regex::ParseSequence()
{
    const int32_t first = ParseElement();
    int32_t last = first;
    // A "*" or "+" right after a quantifier ends the sequence, and then the pattern.
    while (*m_cursor != 0 && *m_cursor != u'|' && *m_cursor != u')' && *m_cursor != u'*' && *m_cursor != u'+') {
        const int32_t element = ParseElement();
        m_nodes[last].next = element;
        last = element;
    }
    return first;
}

int32_t Regex::ParseElement()
{
    int32_t atom = -1;
    switch (*m_cursor) {
    case u'$':
        ++m_cursor;
        atom = NewNode(kEnd);
        break;
    case u'(': {
        ++m_cursor;
        if (*m_cursor == u'?') {
            ++m_cursor;
            if (*m_cursor != u':')
                Fail(u"expected paren");
            ++m_cursor;
            atom = NewNode(kGroup);
        } else {
            atom = NewNode(kCapture);
        }
        const int32_t chain = ParseExpression();
        m_nodes[atom].left = chain;
        if (*m_cursor != u')')
            Fail(u"expected paren");
        ++m_cursor;
        break;
    }
    case u'.':
        ++m_cursor;
        atom = NewNode(kAny);
        break;
    case u'[':
        atom = ParseClass();
        if (*m_cursor != u']')
            Fail(u"expected paren");
        ++m_cursor;
        break;
    default:
        atom = ParseChar(false);
        break;
    }
    ParseRepeat(atom);
    return atom;
}

void Regex::ParseRepeat(int32_t& atom)
{
    int32_t minimum = 0;
    int32_t maximum = kNoMaximum;
    switch (*m_cursor) {
    case u'*':
        ++m_cursor;
        break;
    case u'+':
        ++m_cursor;
        minimum = 1;
        break;
    case u'?':
        ++m_cursor;
        maximum = 1;
        break;
    case u'{':
        ++m_cursor;
        if (!IsCountDigit(*m_cursor))
            Fail(u"number expected");
        minimum = ParseNumber();
        if (*m_cursor == u'}') {
            maximum = minimum;
        } else if (*m_cursor == u',') {
            ++m_cursor;
            if (IsCountDigit(*m_cursor))
                maximum = ParseNumber();
            if (*m_cursor != u'}')
                Fail(u"expected paren");
        } else {
            Fail(u", or } expected");
        }
        ++m_cursor;
        break;
    default:
        return;
    }
    const int32_t repeat = NewNode(kRepeat);
    m_nodes[repeat].left = atom;
    m_nodes[repeat].right = static_cast<int32_t>(static_cast<uint32_t>(minimum) << 16 | static_cast<uint32_t>(maximum));
    atom = repeat;
}

int32_t Regex::ParseNumber()
{
    int32_t value = 0;
    int32_t digits = 0;
    while (IsCountDigit(*m_cursor)) {
        if (++digits == 10)
            Fail(u"overflow in numeric constant");
        value = value * 10 + (*m_cursor++ - u'0');
    }
    return value > kMaxCount ? kMaxCount : value;
}

int32_t Regex::ParseChar(bool inClass)
{
    const WCHAR unit = *m_cursor;
    if (unit == u'\\') {
        const WCHAR letter = m_cursor[1];
        if (letter == 0)
            Fail(u"letter expected");
        m_cursor += 2;
        if (IsClassLetter(letter)) {
            const int32_t node = NewNode(kClassLetter);
            m_nodes[node].left = letter;
            return node;
        }
        if (!inClass && (letter == u'b' || letter == u'B')) {
            const int32_t node = NewNode(kBoundary);
            m_nodes[node].left = letter;
            return node;
        }
        return NewNode(Escaped(letter));
    }
    if (!IsPrintable(unit))
        Fail(u"letter expected");
    ++m_cursor;
    return NewNode(unit);
}

WCHAR Regex::ParseRangeBound()
{
    const WCHAR unit = *m_cursor;
    if (unit == u'\\') {
        if (m_cursor[1] == 0)
            Fail(u"letter expected");
        m_cursor += 2;
        return Escaped(m_cursor[-1]);
    }
    if (!IsPrintable(unit))
        Fail(u"letter expected");
    ++m_cursor;
    return unit;
}

int32_t Regex::ParseClass()
{
    ++m_cursor;
    int32_t type = kClass;
    if (*m_cursor == u'^') {
        ++m_cursor;
        type = kNegatedClass;
    }
    const int32_t node = NewNode(type);
    if (*m_cursor == u']')
        Fail(u"empty class");
    int32_t last = -1;
    while (*m_cursor != u']') {
        if (*m_cursor == u'-' && last >= 0) {
            ++m_cursor;
            // The range takes its lower bound's place in the chain. A range before the dash has no
            // one character to start from: its type lies above every unit, so it is invalid.
            const int32_t lower = m_nodes[last].type;
            if (lower == kClassLetter)
                Fail(u"cannot use character classes in ranges");
            const int32_t upper = ParseRangeBound();
            if (upper < lower)
                Fail(u"invalid range");
            m_nodes[last].type = kRange;
            m_nodes[last].left = lower;
            m_nodes[last].right = upper;
            continue;
        }
        const int32_t member = ParseChar(true);
        if (last >= 0)
            m_nodes[last].next = member;
        else
            m_nodes[node].left = member;
        last = member;
    }
    return node;
}

bool Regex::MatchesWhole(const WCHAR* text, size_t length)
{
    if (!text)
        text = u"";
    m_start = text;
    m_end = text + length;
    m_currentGroup = 0;
    const WCHAR* matched = MatchNode(m_root, m_start, -1);
    return matched && matched == m_end;
}

bool Regex::AtBoundary(const WCHAR* position) const
{
    // Past the end there is no character: it is never read.
    const bool here = position != m_end;
    const bool after = here && position + 1 != m_end;
    if (position == m_start && here && !IsSpace(*position))
        return true;
    if (position == m_end && position != m_start && !IsSpace(position[-1]))
        return true;
    return after && IsSpace(*position) != IsSpace(position[1]);
}

bool Regex::MatchMembers(int32_t member, WCHAR unit) const
{
    for (; member >= 0; member = m_nodes[member].next) {
        const RegexNode& node = m_nodes[member];
        if (node.type == kRange ? node.left <= unit && unit <= node.right
            : node.type == kClassLetter ? InClass(static_cast<WCHAR>(node.left), unit)
                                      : node.type == unit)
            return true;
    }
    return false;
}

const WCHAR* Regex::MatchChain(int32_t first, const WCHAR* position, int32_t last)
{
    for (int32_t node = first; node >= 0 && position; node = m_nodes[node].next) {
        const int32_t following = m_nodes[node].next >= 0 ? m_nodes[node].next : last;
        position = MatchNode(node, position, following);
    }
    return position;
}

const WCHAR* Regex::MatchNode(int32_t index, const WCHAR* position, int32_t next)
{
    if (!position || index < 0 || static_cast<size_t>(index) >= m_nodes.size())
        return nullptr;
    const RegexNode& node = m_nodes[index];
    const bool here = position != m_end;
    if (node.type < kRepeat)
        return here && *position == node.type ? position + 1 : nullptr;
    switch (node.type) {
    case kAny:
        return here ? position + 1 : nullptr;
    case kClassLetter:
        return here && InClass(static_cast<WCHAR>(node.left), *position) ? position + 1 : nullptr;
    case kClass:
    case kNegatedClass:
        if (!here)
            return nullptr;
        return MatchMembers(node.left, *position) == (node.type == kClass) ? position + 1 : nullptr;
    case kStart:
        return position == m_start ? position : nullptr;
    case kEnd:
        return position == m_end ? position : nullptr;
    case kBoundary:
        return AtBoundary(position) == (node.left == u'b') ? position : nullptr;
    case kCapture:
    case kGroup: {
        Capture* capture = nullptr;
        if (node.type == kCapture && node.right == m_currentGroup && node.right < static_cast<int32_t>(m_captures.size())) {
            capture = &m_captures[node.right];
            *capture = { position, 0 };
            ++m_currentGroup;
        }
        const WCHAR* matched = MatchChain(node.left, position, next);
        if (capture)
            *capture = matched ? Capture { position, static_cast<size_t>(matched - position) } : Capture {};
        return matched;
    }
    case kAlternation:
        // The first alternative that matches wins; it is never retried against what follows.
        // The alternations of one level nest to the right and are walked in a loop.
        for (int32_t alternation = index;;) {
            if (const WCHAR* matched = MatchChain(m_nodes[alternation].left, position, -1))
                return matched;
            const int32_t second = m_nodes[alternation].right;
            if (second < 0 || m_nodes[second].type != kAlternation || m_nodes[second].next >= 0)
                return MatchChain(second, position, -1);
            alternation = second;
        }
    case kRepeat:
        return MatchRepeat(index, position, next);
    default:
        return nullptr;
    }
}

const WCHAR* Regex::MatchRepeat(int32_t index, const WCHAR* position, int32_t next)
{
    const RegexNode node = m_nodes[index];
    const int32_t minimum = Minimum(node);
    const int32_t maximum = Maximum(node);
    const bool unbounded = maximum == kNoMaximum;
    auto withinBounds = [&](int32_t count) { return count >= minimum && (unbounded || count <= maximum); };
    const int32_t stop = node.next >= 0 ? node.next : next;
    // A following repetition that may match nothing would always agree: it is not asked.
    const bool askStop = stop >= 0 && !(m_nodes[stop].type == kRepeat && Minimum(m_nodes[stop]) == 0);
    const int32_t afterStop = stop < 0 ? -1 : m_nodes[stop].next >= 0 ? m_nodes[stop].next : next >= 0 ? m_nodes[next].next : -1;

    int32_t count = 0;
    const WCHAR* current = position;
    const WCHAR* lastGood = position;
    while (unbounded || count < maximum) {
        const WCHAR* matched = MatchNode(node.left, current, stop);
        if (!matched)
            break;
        if (matched == current && current != m_end) {
            // Matching nothing, every further round would do the same until the count reaches
            // a bound: without a maximum that would never end. It ends where those rounds would.
            return unbounded || minimum <= maximum ? current : nullptr;
        }
        ++count;
        current = matched;
        lastGood = matched;
        // The first count within bounds after which the following node matches ends it: fewer
        // or more rounds are never tried.
        if (askStop && withinBounds(count) && MatchNode(stop, current, afterStop))
            return lastGood;
        if (current == m_end)
            break;
    }
    return withinBounds(count) ? lastGood : nullptr;
}
