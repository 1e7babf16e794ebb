#include <api/RequestToken.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct Asker {
    RequestToken<Asker> request { *this };
};

// The asker that sent the first request lives in `slot`; a case may do anything to it and to a
// second asker beside it before the first request's answer comes.
struct World {
    std::optional<Asker> slot;
    std::optional<Asker> other;
};

struct LateAnswerCase {
    const char* name;
    std::function<void(World&)> meanwhile;
    // Whether the first request's answer still reaches the asker in the slot.
    bool reachesSlot;
};

class RequestTokenAnswers : public ::testing::TestWithParam<LateAnswerCase> { };

TEST_P(RequestTokenAnswers, AnAnswerReachesOnlyTheAskerStillWaitingForThatRequest)
{
    World world;
    world.slot.emplace();
    const Asker* first = &*world.slot;
    void* context = world.slot->request.Issue();
    ASSERT_NE(context, nullptr);

    GetParam().meanwhile(world);

    Asker* found = RequestToken<Asker>::Find(context);
    if (GetParam().reachesSlot) {
        EXPECT_EQ(found, first);
        EXPECT_TRUE(world.slot->request.IsPending(context));
    } else {
        EXPECT_EQ(found, nullptr);
    }
    // Whoever is in the slot now and waits hears its own answer.
    if (world.slot && world.slot->request.Pending()) {
        EXPECT_EQ(RequestToken<Asker>::Find(world.slot->request.Context()), &*world.slot);
    }
    if (world.other) {
        EXPECT_EQ(RequestToken<Asker>::Find(world.other->request.Context()), &*world.other);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTokenAnswers,
    ::testing::Values(
        LateAnswerCase { "StillWaiting", [](World&) { }, true },
        LateAnswerCase { "AnotherAskerWaitsBeside",
                         [](World& world) {
                             world.other.emplace();
                             world.other->request.Issue();
                         },
                         true },
        LateAnswerCase { "Cancelled", [](World& world) { world.slot->request.Cancel(); }, false },
        LateAnswerCase { "ReplacedByANewerRequest", [](World& world) { world.slot->request.Issue(); }, false },
        LateAnswerCase { "AskerGone", [](World& world) { world.slot.reset(); }, false },
        // The same address, and a request of its own pending: the address names nobody's request.
        LateAnswerCase { "AskerGoneAndAnotherMadeAtTheSameAddress",
                         [](World& world) {
                             const Asker* before = &*world.slot;
                             world.slot.reset();
                             world.slot.emplace();
                             ASSERT_EQ(&*world.slot, before);
                             world.slot->request.Issue();
                         },
                         false }),
    [](const ::testing::TestParamInfo<LateAnswerCase>& info) { return std::string(info.param.name); });

TEST(RequestToken, NoContextBeforeARequestOrAfterItsEnd)
{
    Asker asker;
    EXPECT_FALSE(asker.request.Pending());
    EXPECT_EQ(asker.request.Context(), nullptr);
    EXPECT_EQ(RequestToken<Asker>::Find(nullptr), nullptr);
    void* context = asker.request.Issue();
    EXPECT_FALSE(asker.request.IsPending(nullptr));
    asker.request.Cancel();
    EXPECT_FALSE(asker.request.IsPending(context));
    EXPECT_EQ(asker.request.Context(), nullptr);
}

}
