// The session's contacts by id: one contact per id, whatever bits the ids share, held once by
// the directory; when the session ends each one still online is told it went offline, in id order.
#include "ContactDirectory.h"

#include <api/Api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class ContactDirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        QV_API_Cleanup();
        own = QV_GetPrimaryService();
        directory = std::make_unique<ContactDirectory>(own);
    }
    void TearDown() override
    {
        directory.reset();
        QV_ReleaseService(own);
        QV_API_Cleanup();
    }

    // Ids that a table keyed by their low bits alone would pile into few places, and the extremes.
    static std::vector<uint64_t> AwkwardIds()
    {
        std::vector<uint64_t> ids { 0, 1, UINT64_MAX, uint64_t(1) << 63, uint64_t(1) << 32 };
        for (uint64_t i = 1; i <= 3000; ++i)
            ids.push_back(i << 20);
        // Made in a scrambled order, so the directory's own order cannot come from the making.
        std::reverse(ids.begin() + 2000, ids.end());
        return ids;
    }

    ServiceHandle own { nullptr };
    std::unique_ptr<ContactDirectory> directory;
};

TEST_F(ContactDirectoryTest, EachIdFindsItsOwnContactHeldOnceByTheDirectory)
{
    const std::vector<uint64_t> ids = AwkwardIds();
    std::vector<HandleBlock*> made;
    for (uint64_t id : ids) {
        OwnedContact contact = directory->ForId(id);
        ASSERT_TRUE(contact);
        EXPECT_EQ(uint64_t(QV_GetContactID(contact.Get())), id);
        made.push_back(contact.Get());
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        OwnedContact found = directory->Find(ids[i]);
        ASSERT_EQ(found.Get(), made[i]) << ids[i];
        OwnedContact again = directory->ForId(ids[i]);
        EXPECT_EQ(again.Get(), made[i]) << ids[i];
        // The directory's reference and the two held here.
        EXPECT_EQ(QV_GetHandleReferenceCount(found.Get()), 3) << ids[i];
    }
    for (uint64_t unknown : { uint64_t(2), uint64_t(3001) << 20, (uint64_t(1) << 20) + 1, UINT64_MAX - 1 })
        EXPECT_FALSE(directory->Find(unknown)) << unknown;
}

TEST_F(ContactDirectoryTest, SessionEndTellsTheOnlineOnesInIdOrder)
{
    const std::vector<uint64_t> ids = AwkwardIds();
    std::vector<uint64_t> online;
    for (size_t i = 0; i < ids.size(); ++i) {
        OwnedContact contact = directory->ForId(ids[i]);
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskOnlineStatus;
        // An offline one has nothing to tell.
        record.onlineStatus = i % 3 == 0 ? 100 : 1;
        QV_SetContactData(contact.Get(), &record, 1);
        if (record.onlineStatus != 100)
            online.push_back(ids[i]);
    }
    std::vector<uint64_t> told;
    auto record = [](void* context, void* parameter) -> intptr_t {
        static_cast<std::vector<uint64_t>*>(context)->push_back(uint64_t(QV_GetContactID(static_cast<ContactHandle>(parameter))));
        return 0;
    };
    Subscription* subscription = QV_EventSubscribe(record, kEventContactChanged, &told, 0);
    directory->MarkAllOffline();
    QV_EventUnsubscribe(subscription);

    std::sort(online.begin(), online.end());
    EXPECT_EQ(told, online);
    for (uint64_t id : ids) {
        ContactData data {};
        QV_GetContactData(directory->Find(id).Get(), &data);
        EXPECT_EQ(data.onlineStatus, 100) << id;
    }
}

} // namespace
