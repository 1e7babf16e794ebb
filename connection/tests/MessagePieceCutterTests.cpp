#include "MessagePieceCutter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a message's life: its body length and complete flag, then the pieces that leave,
// each written as "offset+length" with F (first), T<n> (Total-Length) and L (Last) marks.
struct Step {
    uint32_t bodyLength;
    bool complete;
    std::vector<std::string> pieces;
};

struct CutCase {
    const char* name;
    std::vector<Step> steps;
};

std::string Describe(const MessagePiece& piece)
{
    std::string text = std::to_string(piece.offset) + "+" + std::to_string(piece.length);
    if (piece.first)
        text += " F";
    if (piece.totalLength)
        text += " T" + std::to_string(*piece.totalLength);
    if (piece.last)
        text += " L";
    return text;
}

class MessagePieceCutting : public testing::TestWithParam<CutCase> {};

} // namespace

TEST_P(MessagePieceCutting, LeavesThePiecesOfEachStep)
{
    MessagePieceCutter cutter;
    for (const Step& step : GetParam().steps) {
        std::vector<std::string> cut;
        while (auto piece = cutter.Next(step.bodyLength, step.complete))
            cut.push_back(Describe(*piece));
        EXPECT_EQ(cut, step.pieces) << "body " << step.bodyLength;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MessagePieceCutting,
    testing::Values(
        CutCase { "complete_1200", { { 1200, true, { "0+512 F T1200", "512+512", "1024+176 L" } } } },
        CutCase { "complete_512", { { 512, true, { "0+512 F L" } } } },
        CutCase { "complete_short", { { 5, true, { "0+5 F L" } } } },
        CutCase { "empty", { { 0, true, { "0+0 F L" } } } },
        CutCase { "growing_then_complete",
            { { 1000, false, { "0+512 F" } }, { 1000, false, {} }, { 1100, true, { "512+512 T1100", "1024+76 L" } } } },
        CutCase { "completes_on_a_full_piece", { { 512, false, { "0+512 F" } }, { 512, true, { "512+0 L" } } } },
        CutCase { "nothing_after_last", { { 10, true, { "0+10 F L" } }, { 600, true, {} } } },
        CutCase { "waits_below_a_piece", { { 511, false, {} }, { 1024, false, { "0+512 F", "512+512" } } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessagePieceCutter, RestartSendsEverythingAgainFromTheFirstByte)
{
    MessagePieceCutter cutter;
    ASSERT_TRUE(cutter.Next(700, true));
    ASSERT_TRUE(cutter.Next(700, true));
    EXPECT_TRUE(cutter.Finished());
    cutter.Restart();
    EXPECT_EQ(cutter.BytesSent(), 0u);
    std::vector<std::string> cut;
    while (auto piece = cutter.Next(700, true))
        cut.push_back(Describe(*piece));
    EXPECT_EQ(cut, (std::vector<std::string> { "0+512 F T700", "512+188 L" }));
}
