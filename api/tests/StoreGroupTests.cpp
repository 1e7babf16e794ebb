#include <api/Names.h>
#include "StoreFixture.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

class Groups : public StoreFixture { };

TEST_F(Groups, GetGroupMakesOnlyWhenAsked)
{
    EXPECT_EQ(QV_GetGroup(5, 0), nullptr);
    GroupHandle made = QV_GetGroup(5, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(QV_GetHandleReferenceCount(made), 2);
    EXPECT_EQ(QV_GetGroupID(made), 5);
    GroupHandle again = QV_GetGroup(5, 0);
    EXPECT_EQ(again, made);
    EXPECT_EQ(QV_GetHandleReferenceCount(made), 3);
    QV_ReleaseGroup(again);
    QV_ReleaseGroup(made);
}

struct FlagsCase {
    const char* name;
    uint32_t flags;
    const char* stored;
    const char* sentValue;
};

class GroupFlags : public StoreFixture, public testing::WithParamInterface<FlagsCase> { };

TEST_P(GroupFlags, PrimaryServiceGroupsMirrorTheirFlagsIntoTheProfile)
{
    const FlagsCase& c = GetParam();
    ServiceHandle own = QV_GetPrimaryService();
    GroupHandle g = QV_GetGroup(42, 1);
    GroupData record {};
    record.mask = kGroupMaskService | kGroupMaskUserFlags;
    record.service = own;
    record.userFlags = 7;
    QV_SetGroupData(g, &record);
    sent.clear();

    record.mask = kGroupMaskUserFlags;
    record.userFlags = c.flags;
    QV_SetGroupData(g, &record);
    EXPECT_EQ(ProfileAttribute("extgroup.42"), c.stored);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Entries(), (MapEntries { { "user_data.extgroup.42", c.sentValue } }));
    QV_ReleaseGroup(g);
    QV_ReleaseService(own);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupFlags,
    testing::Values(FlagsCase { "cleared", 0, "<absent>", "" }, FlagsCase { "muted", 1, "1", "1" },
                    FlagsCase { "high_bit", 0x80000000u, "2147483648", "2147483648" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Groups, BridgeGroupFlagsStayLocal)
{
    ServiceTypeHandle type = MakeType("net");
    ServiceHandle bridge = MakeService(type, "me@net");
    GroupData record {};
    record.mask = kGroupMaskService | kGroupMaskUserFlags | kGroupMaskId;
    record.service = bridge;
    record.id = 9;
    record.userFlags = 1;
    GroupHandle g = QV_CreateGroup(&record);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(ProfileAttribute("extgroup.9"), "<absent>");
    GroupData read {};
    QV_GetGroupData(g, &read);
    EXPECT_EQ(read.userFlags, 1u);
    EXPECT_EQ(read.service, bridge);
    QV_ReleaseGroup(g);
    QV_ReleaseService(bridge);
    QV_DeleteServiceType(type);
}

TEST_F(Groups, MembersAreHeldOnceAndChangesNotifyWithZero)
{
    GroupData empty {};
    GroupHandle g = QV_CreateGroup(&empty);
    ContactHandle a = QV_CreateContact(nullptr);
    ContactHandle b = QV_CreateContact(nullptr);
    Notifications heard;
    Subscription* sub = QV_GroupSubscribe(&Notifications::Record, g, &heard);

    GroupData nothing {};
    QV_SetGroupData(g, &nothing);
    EXPECT_EQ(heard.Count(), 0u);

    QV_AddGroupMember(g, a);
    QV_AddGroupMember(g, a);
    EXPECT_EQ(QV_GetHandleReferenceCount(a), 2);
    int32_t role = 3;
    QV_SetGroupMember(g, b, &role);
    int32_t value = -1;
    EXPECT_EQ(QV_GetGroupMember(g, b, &value), 1);
    EXPECT_EQ(value, 3);
    QV_AddGroupMember(g, b);
    QV_GetGroupMember(g, b, &value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(heard.Count(), 4u);

    uint32_t count = 0;
    QV_GetGroupMembers(g, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2u);
    ContactHandle out[1] = {};
    count = 1;
    QV_GetGroupMembers(g, out, nullptr, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out[0], a < b ? a : b);

    ContactHandle stranger = QV_CreateContact(nullptr);
    QV_RemoveGroupMember(g, stranger);
    EXPECT_EQ(heard.Count(), 4u);
    QV_RemoveGroupMember(g, a);
    EXPECT_EQ(QV_GetHandleReferenceCount(a), 1);
    EXPECT_EQ(heard.Count(), 5u);
    QV_RemoveAllGroupMembers(g);
    QV_RemoveAllGroupMembers(g);
    EXPECT_EQ(heard.Count(), 7u);
    for (void* p : heard.parameters)
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(QV_GetHandleReferenceCount(b), 1);

    QV_AddGroupMember(g, b);
    QV_GroupUnsubscribe(sub);
    QV_ReleaseGroup(g); // the last reference gives the member back
    EXPECT_EQ(QV_GetHandleReferenceCount(b), 1);
    for (ContactHandle c : { a, b, stranger })
        QV_ReleaseContact(c);
}

TEST_F(Groups, ManyMembersStayInHandleOrderWithTheirValuesWhateverOrderTheyCameIn)
{
    GroupData empty {};
    GroupHandle g = QV_CreateGroup(&empty);
    std::vector<ContactHandle> contacts;
    for (int n = 0; n < 60; ++n)
        contacts.push_back(QV_CreateContact(nullptr));
    std::map<ContactHandle, int32_t> expected;
    std::vector<ContactHandle> shuffled = contacts;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (size_t n = 0; n < shuffled.size(); ++n) {
        int32_t value = int32_t(n);
        QV_SetGroupMember(g, shuffled[n], &value);
        expected[shuffled[n]] = value;
    }
    // Every other one goes, and one comes again with a new value.
    for (size_t n = 0; n < shuffled.size(); n += 2) {
        QV_RemoveGroupMember(g, shuffled[n]);
        expected.erase(shuffled[n]);
    }
    int32_t again = 99;
    QV_SetGroupMember(g, shuffled[0], &again);
    expected[shuffled[0]] = again;

    uint32_t count = uint32_t(contacts.size());
    std::vector<ContactHandle> members(count);
    std::vector<int32_t> values(count);
    QV_GetGroupMembers(g, members.data(), values.data(), &count);
    ASSERT_EQ(count, expected.size());
    size_t n = 0;
    for (const auto& [contact, value] : expected) {
        EXPECT_EQ(members[n], contact) << n;
        EXPECT_EQ(values[n], value) << n;
        int32_t found = -1;
        EXPECT_EQ(QV_GetGroupMember(g, contact, &found), 1);
        EXPECT_EQ(found, value);
        ++n;
    }
    EXPECT_EQ(QV_GetGroupMember(g, shuffled[2], nullptr), 0);
    QV_ReleaseGroup(g);
    for (ContactHandle c : contacts) {
        EXPECT_EQ(QV_GetHandleReferenceCount(c), 1);
        QV_ReleaseContact(c);
    }
}

TEST_F(Groups, EnumerationVisitsIdsInSignedOrder)
{
    for (int64_t id : { 7LL, -3LL, 1LL << 40, -(1LL << 40) })
        QV_ReleaseGroup(QV_GetGroup(id, 1));
    std::vector<int64_t> seen;
    int64_t id = 0;
    if (QV_EnumGroupsBegin(&id)) {
        for (; id != 0; id = QV_EnumGroupsNext(id))
            seen.push_back(id);
    }
    EXPECT_EQ(seen, (std::vector<int64_t> { -(1LL << 40), -3, 7, 1LL << 40 }));
    EXPECT_EQ(QV_EnumGroupsNext(12345), 0);
    QV_Cleanup_User();
    EXPECT_EQ(QV_EnumGroupsBegin(&id), 0);
}

TEST_F(Groups, DeleteMarksLeftClearsFlagsAndUnmaps)
{
    ServiceHandle own = QV_GetPrimaryService();
    GroupHandle g = QV_GetGroup(42, 1);
    GroupData record {};
    record.mask = kGroupMaskService | kGroupMaskUserFlags;
    record.service = own;
    record.userFlags = 1;
    QV_SetGroupData(g, &record);
    EventCounter changed;
    Subscription* event = QV_EventSubscribe(&EventCounter::Count, kEventGroupsChanged, &changed, 0);

    QV_DeleteGroup(77);
    EXPECT_EQ(changed.raised, 0);

    QV_DeleteGroup(42);
    EXPECT_EQ(changed.raised, 1);
    EXPECT_EQ(QV_GetGroup(42, 0), nullptr);
    EXPECT_EQ(QV_GetHandleReferenceCount(g), 1);
    GroupData read {};
    QV_GetGroupData(g, &read);
    EXPECT_EQ(read.state, kGroupStateLeft);
    EXPECT_EQ(read.userFlags, 0u);
    EXPECT_EQ(ProfileAttribute("extgroup.42"), "<absent>");
    QV_EventUnsubscribe(event);
    QV_ReleaseGroup(g);
    QV_ReleaseService(own);
}

// A contact-list row that rebuilds itself on every change of its group by walking the groups.
struct GroupWalker {
    int64_t watched { 0 };
    int sawWatched { 0 };
    int calls { 0 };
    static intptr_t Walk(void* context, void*)
    {
        auto* self = static_cast<GroupWalker*>(context);
        ++self->calls;
        int64_t id = 0;
        if (!QV_EnumGroupsBegin(&id))
            return 0;
        for (;;) {
            GroupHandle g = QV_GetGroup(id, 0);
            GroupData record {};
            QV_GetGroupData(g, &record);
            if (record.id == self->watched)
                ++self->sawWatched;
            QV_ReleaseGroup(g);
            int64_t next = QV_EnumGroupsNext(id);
            if (next == 0)
                break;
            id = next;
        }
        return 0;
    }
};

struct TeardownCase {
    const char* name;
    bool cleanupUser;
};

class GroupTeardown : public StoreFixture, public testing::WithParamInterface<TeardownCase> { };

TEST_P(GroupTeardown, SubscribersNeverFindADyingGroup)
{
    ContactHandle member = QV_CreateContact(nullptr);
    GroupHandle kept = QV_GetGroup(1, 1);
    QV_ReleaseGroup(kept);
    GroupHandle g = QV_GetGroup(2, 1);
    QV_AddGroupMember(g, member);
    GroupHandle later = QV_GetGroup(3, 1);
    QV_AddGroupMember(later, member);
    QV_ReleaseGroup(later);
    GroupWalker walker;
    walker.watched = 2;
    Subscription* sub = QV_GroupSubscribe(&GroupWalker::Walk, g, &walker);
    QV_ReleaseGroup(g); // only the map holds it now

    if (GetParam().cleanupUser)
        QV_Cleanup_User();
    else
        QV_DeleteGroup(2);
    // The left-state notice may find the group still mapped; its last notice must not.
    EXPECT_GE(walker.calls, 1);
    EXPECT_LE(walker.sawWatched, GetParam().cleanupUser ? 0 : 1);
    EXPECT_EQ(QV_GetHandleReferenceCount(member), GetParam().cleanupUser ? 1 : 2);
    QV_GroupUnsubscribe(sub);
    QV_ReleaseContact(member);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupTeardown,
    testing::Values(TeardownCase { "delete_group", false }, TeardownCase { "cleanup_user", true }),
    [](const auto& info) { return std::string(info.param.name); });

}
