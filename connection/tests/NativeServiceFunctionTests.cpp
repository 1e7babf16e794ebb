// The named functions that answer from the session's own state, on a session of this process.
#include "NativeServiceFunctions.h"
#include "Session.h"
#include "TestDevice.h"

#include <api/Api.h>

#include <gtest/gtest.h>

class NativeServiceFunctionTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        NativeServiceFunctions::Instance();
        Session::Instance();
        m_service = QV_GetPrimaryService();
        QV_ReleaseService(m_service);
    }

    void TearDown() override
    {
        NativeServiceFunctions::Destroy();
        Session::Destroy();
        QV_API_Cleanup();
    }

    intptr_t Call(const char* pattern, void* parameter)
    {
        return QV_CallFunction(NativeServiceFunctions::NameFor(pattern, m_service).c_str(), parameter);
    }

    ServiceHandle m_service { nullptr };
};

TEST_F(NativeServiceFunctionTest, BlockedContactsAreCountedThenListedInOrder)
{
    Session::Instance().BlockedIds() = { 1005, 12, 700 };
    uint64_t ids[3] = {};
    struct Case {
        const char* name;
        uint64_t* ids;
        uint32_t room;
        uint32_t count;
        std::vector<uint64_t> listed;
    };
    const Case cases[] = {
        { "count asked with no buffer", nullptr, 0, 3, { 0, 0, 0 } },
        { "too little room", ids, 2, 3, { 0, 0, 0 } },
        { "too much room", ids, 4, 3, { 0, 0, 0 } },
        { "the right room", ids, 3, 3, { 12, 700, 1005 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockedList list { c.ids, c.room };
        EXPECT_EQ(Call("Service/%p/GetBlockedContacts", &list), 1);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(std::vector<uint64_t>(ids, ids + 3), c.listed);
    }
}

TEST_F(NativeServiceFunctionTest, NoServiceIsABridgeWithoutBridges)
{
    BridgeIdRecord record { m_service, 99 };
    EXPECT_EQ(QV_CallFunction("Connection/ServiceHandleToBridgeID", &record), 1);
    EXPECT_EQ(record.bridgeId, 0);
}
