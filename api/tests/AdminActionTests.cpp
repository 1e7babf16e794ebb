#include "ApiFixture.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct RuleCase {
    int32_t own, target, action, allowed;
};

TEST(AdminRules, WhoMayDoWhatToWhom)
{
    const RuleCase cases[] = {
        // An administrator may ban ordinary, silenced and banned members, but not a moderator.
        { 1, 0, 4, 1 }, { 1, 8, 4, 1 }, { 1, 4, 4, 1 }, { 1, 2, 4, 0 }, { 1, 1, 4, 0 },
        // ... make administrators and moderators of ordinary members, admins and moderators.
        { 1, 0, 1, 1 }, { 1, 2, 1, 1 }, { 1, 1, 2, 1 }, { 1, 4, 2, 0 }, { 1, 8, 1, 0 },
        // ... silence and kick ordinary and silenced members only.
        { 1, 0, 8, 1 }, { 1, 8, 8, 1 }, { 1, 8, 16, 1 }, { 1, 4, 16, 0 }, { 1, 2, 16, 0 },
        // A moderator may kick, ban and silence ordinary members, never appoint anyone.
        { 2, 0, 16, 1 }, { 2, 0, 4, 1 }, { 2, 0, 8, 1 }, { 2, 0, 2, 0 }, { 2, 0, 1, 0 },
        { 2, 8, 16, 1 }, { 2, 4, 4, 1 }, { 2, 2, 16, 0 }, { 2, 1, 4, 0 },
        // An administrator bit wins over the moderator bit.
        { 3, 0, 1, 1 },
        // Members without either bit, and unknown actions.
        { 0, 0, 16, 0 }, { 4, 0, 4, 0 }, { 8, 0, 8, 0 }, { 1, 0, 0, 0 }, { 1, 0, 3, 0 }, { 1, 0, 32, 0 },
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(QV_IsAdminActionPossible(c.own, c.target, c.action), c.allowed)
            << "own " << c.own << " target " << c.target << " action " << c.action;
    }
}

class AdminActionTest : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        service = QV_GetPrimaryService();
        ContactData data {};
        data.size = sizeof(data);
        data.mask = 0x1 | 0x2;
        data.id = 7;
        data.service = service;
        target = QV_CreateContact(&data);
        data.id = 8;
        me = QV_CreateContact(&data);
        GroupData groupData {};
        groupData.size = sizeof(groupData);
        groupData.mask = kGroupMaskService | kGroupMaskId;
        groupData.service = service;
        groupData.id = 42;
        group = QV_CreateGroup(&groupData);
        char name[96];
        std::snprintf(name, sizeof(name), "Service/%p/AdminContact", static_cast<void*>(service));
        QV_RegisterFunction(name, &AdminActionTest::Admin, this);
        std::snprintf(name, sizeof(name), kServiceGetMyHandle, static_cast<void*>(service));
        QV_RegisterFunction(name, &AdminActionTest::MyHandle, this);
    }
    void TearDown() override
    {
        QV_ReleaseGroup(group);
        QV_ReleaseContact(target);
        QV_ReleaseContact(me);
        QV_ReleaseService(service);
        ApiFixture::TearDown();
    }

    void SetMember(ContactHandle contact, int32_t value) { QV_SetGroupMember(group, contact, &value); }

    struct Record {
        ContactHandle contact;
        GroupHandle group;
        int32_t action;
    };
    static intptr_t Admin(void* context, void* parameter)
    {
        static_cast<AdminActionTest*>(context)->sent.push_back(*static_cast<Record*>(parameter));
        return 0;
    }
    static intptr_t MyHandle(void* context, void*)
    {
        auto* self = static_cast<AdminActionTest*>(context);
        return reinterpret_cast<intptr_t>(QV_DuplicateContactHandle(self->me));
    }

    ServiceHandle service { nullptr };
    ContactHandle target { nullptr };
    ContactHandle me { nullptr };
    GroupHandle group { nullptr };
    std::vector<Record> sent;
};

TEST_F(AdminActionTest, AppliedActionsAndTheirUndoing)
{
    struct Case {
        int32_t current, action, sent;
    };
    const Case cases[] = { { 4, 4, 16 }, { 8, 8, 0 }, { 2, 2, 0 }, { 0, 4, 4 }, { 8, 4, 4 }, { 0, 16, 16 } };
    for (const Case& c : cases) {
        SetMember(target, c.current);
        sent.clear();
        EXPECT_EQ(QV_ApplyAdminAction(target, group, c.action), 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.sent) << "current " << c.current << " action " << c.action;
        EXPECT_EQ(sent[0].contact, target);
        EXPECT_EQ(sent[0].group, group);
    }
}

TEST_F(AdminActionTest, RulesUseTheSignedInUsersPlaceInTheGroup)
{
    SetMember(target, 0);
    SetMember(me, 2);
    EXPECT_EQ(QV_IsAdminActionPossibleOnContactHandle(target, group, 16), 1);
    EXPECT_EQ(QV_IsAdminActionPossibleOnContactHandle(target, group, 2), 0);
    SetMember(me, 0);
    EXPECT_EQ(QV_IsAdminActionPossibleOnContactHandle(target, group, 16), 0);
    SetMember(me, 1);
    SetMember(target, 2);
    EXPECT_EQ(QV_IsAdminActionPossibleOnContactHandle(target, group, 1), 1);
    EXPECT_EQ(QV_IsAdminActionPossibleOnContactHandle(target, nullptr, 1), 0);
}

}
