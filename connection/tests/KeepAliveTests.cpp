// The reconnect back-off sequence and the power-saving ping interval.
#include "KeepAlive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct BackoffCase {
    const char* name;
    bool powerSave;
    std::vector<int32_t> waits; // after one, two, ... losses in a row, starting from 0
};

const BackoffCase kBackoffCases[] = {
    { "power saving doubles up to 30", true, { 5, 10, 20, 30, 30, 30 } },
    { "without power saving always 5", false, { 5, 5, 5, 5 } },
};

TEST(KeepAlive, ReconnectBackoffSequence)
{
    for (const BackoffCase& c : kBackoffCases) {
        int32_t backoff = 0;
        std::vector<int32_t> waits;
        for (size_t i = 0; i < c.waits.size(); ++i) {
            backoff = keepalive::NextReconnectBackoff(backoff, c.powerSave);
            waits.push_back(backoff);
        }
        EXPECT_EQ(waits, c.waits) << c.name;
    }
}

TEST(KeepAlive, ReconnectBackoffFromAnyValueStaysWithinFiveAndThirty)
{
    const struct {
        int32_t from;
        bool powerSave;
        int32_t expected;
    } cases[] = {
        { -3, true, 5 }, { 4, true, 5 }, { 7, true, 14 }, { 15, true, 30 }, { 16, true, 30 }, { 1000, true, 30 },
        { 30, false, 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepalive::NextReconnectBackoff(c.from, c.powerSave), c.expected) << c.from;
}

TEST(KeepAlive, PowerSaveInterval)
{
    const struct {
        int32_t age;
        int32_t defaultInterval;
        int32_t maxInterval;
        int32_t expected;
    } cases[] = {
        { 60, 30, 300, 30 },     // young connection: the default
        { 120, 30, 300, 40 },    // a third of the age
        { 160, 30, 300, 53 },    // truncated
        { 3000, 30, 300, 300 },  // 1,000 clamped to the maximum
        { 60, 400, 300, 300 },   // the maximum wins over the default
        { -90, 30, 300, 30 },    // a clock set back
        { 0, 0, 0, 1 },          // never zero: that would answer every ping at once
    };
    for (const auto& c : cases)
        EXPECT_EQ(keepalive::PowerSaveInterval(c.age, c.defaultInterval, c.maxInterval), c.expected)
            << "age " << c.age << " default " << c.defaultInterval << " max " << c.maxInterval;
}

}
