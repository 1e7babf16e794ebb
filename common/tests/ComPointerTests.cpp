#include <common/ComPointer.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Counts its references the way an interface does; gone (alive false) at the last release.
struct Counted {
    int references { 1 };
    bool alive { true };
    void AddRef() { ++references; }
    void Release()
    {
        if (--references == 0)
            alive = false;
    }
};

TEST(ComPointers, AdoptingTakesOverTheCallersReference)
{
    Counted object;
    {
        const ComPointer<Counted> held(&object);
        EXPECT_EQ(object.references, 1);
        EXPECT_EQ(held.Get(), &object);
    }
    EXPECT_FALSE(object.alive);
}

TEST(ComPointers, CopiesAndSharesHoldReferencesOfTheirOwn)
{
    Counted object;
    {
        const ComPointer<Counted> shared = ComPointer<Counted>::Share(&object);
        EXPECT_EQ(object.references, 2);
        ComPointer<Counted> copy(shared);
        EXPECT_EQ(object.references, 3);
        copy = shared;
        EXPECT_EQ(object.references, 3) << "assigning the object held keeps one reference";
        ComPointer<Counted> moved(std::move(copy));
        EXPECT_FALSE(copy);
        EXPECT_EQ(object.references, 3);
    }
    EXPECT_EQ(object.references, 1);
    EXPECT_TRUE(object.alive);
    EXPECT_FALSE(ComPointer<Counted>::Share(nullptr));
}

TEST(ComPointers, ReceiveReleasesWhatWasHeldAndReleaseHandsItOver)
{
    Counted first;
    Counted second;
    ComPointer<Counted> held(&first);
    Counted** slot = held.Receive();
    EXPECT_FALSE(first.alive);
    EXPECT_EQ(*slot, nullptr);
    *slot = &second; // as an out-parameter is filled
    EXPECT_EQ(held.Get(), &second);
    Counted* given = held.Release();
    EXPECT_FALSE(held);
    EXPECT_EQ(given, &second);
    EXPECT_TRUE(second.alive) << "the caller holds it now";
    given->Release();
    EXPECT_FALSE(second.alive);
}

}
