#include "ApiFixture.h"

#include <utility>
#include <vector>

namespace {

// How each kind of owner gets a new handle carrying the caller's one reference.
struct ContactKind {
    using Owner = OwnedContact;
    static HandleBlock* Make() { return QV_CreateContact(nullptr); }
};
struct GroupKind {
    using Owner = OwnedGroup;
    static HandleBlock* Make()
    {
        GroupData empty {};
        return QV_CreateGroup(&empty);
    }
};
struct MessageKind {
    using Owner = OwnedMessage;
    static HandleBlock* Make()
    {
        MessageData empty {};
        empty.size = sizeof empty;
        return QV_CreateMessage(&empty);
    }
};
struct DataMapKind {
    using Owner = OwnedDataMap;
    static HandleBlock* Make() { return QV_CreateDataMap(); }
};

template <class Kind>
class OwnedHandles : public ApiFixture { };

using Kinds = testing::Types<ContactKind, GroupKind, MessageKind, DataMapKind>;
TYPED_TEST_SUITE(OwnedHandles, Kinds);

TYPED_TEST(OwnedHandles, AShareOfABorrowedHandleHoldsAReferenceOfItsOwn)
{
    using Owner = typename TypeParam::Owner;
    const Owner mine(TypeParam::Make());
    ASSERT_TRUE(mine);
    {
        const Owner shared = Owner::Share(mine.Get());
        EXPECT_EQ(shared.Get(), mine.Get());
        EXPECT_EQ(QV_GetHandleReferenceCount(mine.Get()), 2);
    }
    EXPECT_EQ(QV_GetHandleReferenceCount(mine.Get()), 1);
    EXPECT_FALSE(Owner::Share(nullptr)) << "a share of nothing holds nothing";
}

TYPED_TEST(OwnedHandles, MovingHandsTheReferenceOnWithoutCountingIt)
{
    using Owner = typename TypeParam::Owner;
    const Owner keeper(TypeParam::Make());
    Owner first = Owner::Share(keeper.Get());
    Owner second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), keeper.Get());
    EXPECT_EQ(QV_GetHandleReferenceCount(keeper.Get()), 2);

    // Assigning over a holder gives back the reference it held.
    Owner third = Owner::Share(keeper.Get());
    EXPECT_EQ(QV_GetHandleReferenceCount(keeper.Get()), 3);
    third = std::move(second);
    EXPECT_EQ(QV_GetHandleReferenceCount(keeper.Get()), 2);

    HandleBlock* given = third.Release();
    EXPECT_FALSE(third);
    EXPECT_EQ(QV_GetHandleReferenceCount(keeper.Get()), 2) << "the caller now holds it";
    Owner(given).Reset();
    EXPECT_EQ(QV_GetHandleReferenceCount(keeper.Get()), 1);
}

// The only reference, shared again into its own holder: the handle must outlive the swap.
TYPED_TEST(OwnedHandles, ResetSharedWithTheHandleHeldKeepsItAlive)
{
    using Owner = typename TypeParam::Owner;
    Owner only(TypeParam::Make());
    HandleBlock* handle = only.Get();
    only.ResetShared(handle);
    ASSERT_EQ(only.Get(), handle);
    EXPECT_EQ(QV_GetHandleReferenceCount(handle), 1);
}

using OwnedServiceList = ApiFixture;

TEST_F(OwnedServiceList, HoldsEachListedServiceUpToTheLimitWhileItLives)
{
    std::vector<OwnedService> made;
    for (const char* name : { "first", "second", "third" }) {
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskUserName;
        record.userName = name;
        made.emplace_back(QV_CreateService(&record));
        ASSERT_TRUE(made.back());
    }
    const int32_t before = QV_GetHandleReferenceCount(made[0].Get());
    {
        const std::vector<OwnedService> all = OwnedServices();
        ASSERT_EQ(all.size(), made.size());
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i].Get(), made[i].Get());
        EXPECT_EQ(QV_GetHandleReferenceCount(made[0].Get()), before + 1);
        const std::vector<OwnedService> two = OwnedServices(2);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[1].Get(), made[1].Get());
    }
    EXPECT_EQ(QV_GetHandleReferenceCount(made[0].Get()), before);
    EXPECT_EQ(QV_GetHandleReferenceCount(made[2].Get()), before);
}

// Counts the calls of one subscription.
struct Heard {
    int calls { 0 };
    static intptr_t Count(void* context, void*)
    {
        ++static_cast<Heard*>(context)->calls;
        return 0;
    }
};

using OwnedSubscriptions = ApiFixture;

TEST_F(OwnedSubscriptions, TheSubscriptionEndsWhenItsHolderGoes)
{
    Heard heard;
    {
        const OwnedSubscription held(QV_EventSubscribe(&Heard::Count, "owned/event", &heard, 0));
        ASSERT_TRUE(held);
        EXPECT_EQ(QV_EventRaise("owned/event", nullptr), 1);
        EXPECT_EQ(heard.calls, 1);
    }
    EXPECT_EQ(QV_EventRaise("owned/event", nullptr), 0);
    EXPECT_EQ(heard.calls, 1);
}

TEST_F(OwnedSubscriptions, MovingKeepsOneSubscriptionAndResetEndsTheOldOne)
{
    Heard first;
    Heard second;
    OwnedSubscription target;
    {
        OwnedSubscription source(QV_EventSubscribe(&Heard::Count, "owned/event", &first, 0));
        target = std::move(source);
        EXPECT_FALSE(source);
    }
    EXPECT_EQ(QV_EventRaise("owned/event", nullptr), 1) << "the moved-from holder ended nothing";
    target.Reset(QV_VariantSubscribe(&Heard::Count, "owned/variant", &second));
    EXPECT_EQ(QV_EventRaise("owned/event", nullptr), 0);
    QV_SetVariantLong("owned/variant", 7);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

// A subscription to an object that is destroyed first is detached, and its holder still frees it.
TEST_F(OwnedSubscriptions, OutlivingTheObjectSubscribedToIsHarmless)
{
    Heard heard;
    OwnedSubscription held;
    {
        GroupData empty {};
        const OwnedGroup group(QV_CreateGroup(&empty));
        held.Reset(QV_GroupSubscribe(&Heard::Count, group.Get(), &heard));
        GroupData named {};
        named.size = sizeof named;
        named.mask = kGroupMaskName;
        named.name = "renamed";
        QV_SetGroupData(group.Get(), &named);
        EXPECT_EQ(heard.calls, 1);
    }
    held.Reset();
    EXPECT_FALSE(held);
}

}
