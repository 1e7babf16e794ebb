// The patterns a server-sent form checks its fields with: a small regular-expression engine over
// UTF-16 text. At each step it takes the first way that works and never goes back into a
// repetition or an alternative that already matched, so a*ab rejects aaab: the server writes its
// patterns for exactly these rules. Case always matters.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct RegexNode {
    // A UTF-16 unit for a literal, else one of Regex's node types.
    int32_t type { 0 };
    int32_t left { -1 };
    int32_t right { -1 };
    // The following element of a sequence, or the following member of a bracket class.
    int32_t next { -1 };
};

class Regex {
public:
    // Node types above the literal units.
    enum : int32_t {
        kRepeat = 0x10000,      // left: the repeated node; right: minimum << 16 | maximum
        kAlternation = 0x10001, // left and right: the two alternatives' chains
        kCapture = 0x10002,     // left: the chain; right: the group's number
        kGroup = 0x10003,       // left: the chain
        kAny = 0x10004,
        kClass = 0x10005,       // left: the first member
        kClassLetter = 0x10006, // left: the letter
        kNegatedClass = 0x10007,
        kRange = 0x10008,       // left and right: the bounds
        kEnd = 0x1000A,
        kStart = 0x1000B,
        kBoundary = 0x1000C, // left: 'b' at a word boundary, 'B' elsewhere
    };
    // A repetition's maximum when it has none.
    static constexpr int32_t kNoMaximum = 0xFFFF;

    // The compiled pattern, or null when it has an error, whose text then goes to `error`.
    static std::unique_ptr<Regex> Compile(const WCHAR* pattern, const WCHAR** error = nullptr);

    // True when the match from the text's first unit ends exactly at its end.
    bool MatchesWhole(const WCHAR* text, size_t length);
    // Where the match of `node` at `position` ends, or null; `next` is the node that follows it
    // in the pattern (-1 none), which a repetition stops for. The text is [start, end).
    const WCHAR* MatchNode(int32_t node, const WCHAR* position, int32_t next);

    const std::vector<RegexNode>& Nodes() const { return m_nodes; }
    int32_t GroupCount() const { return m_groupCount; }

private:
    struct Capture {
        const WCHAR* start { nullptr };
        size_t length { 0 };
    };
    struct CompileError {
        const WCHAR* text;
    };

    Regex() = default;

    [[noreturn]] static void Fail(const WCHAR* text);
    int32_t NewNode(int32_t type);
    int32_t ParseExpression();
    int32_t ParseSequence();
    int32_t ParseElement();
    void ParseRepeat(int32_t& atom);
    int32_t ParseChar(bool inClass);
    int32_t ParseNumber();
    int32_t ParseClass();
    WCHAR ParseRangeBound();

    bool AtBoundary(const WCHAR* position) const;
    bool MatchMembers(int32_t member, WCHAR unit) const;
    const WCHAR* MatchChain(int32_t first, const WCHAR* position, int32_t last);
    const WCHAR* MatchRepeat(int32_t node, const WCHAR* position, int32_t next);

    const WCHAR* m_end { nullptr };
    const WCHAR* m_start { nullptr };
    const WCHAR* m_cursor { nullptr };
    int32_t m_root { 0 };
    std::vector<RegexNode> m_nodes;
    int32_t m_groupCount { 0 };
    std::vector<Capture> m_captures;
    int32_t m_currentGroup { 0 };
    // Nesting of the expression being parsed: a pattern from the server must not exhaust the stack.
    int32_t m_depth { 0 };
};
