// The named functions that answer from the session's own state, on a session of this process.
#include "NativeServiceFunctions.h"
#include "TestDevice.h"
#include "TestSession.h"

#include <api/Api.h>

#include <gtest/gtest.h>

class NativeServiceFunctionTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        m_functions = std::make_unique<NativeServiceFunctions>();
        m_functions->SetSession(&m_session.Start());
        m_service = QV_GetPrimaryService();
        QV_ReleaseService(m_service);
    }

    void TearDown() override
    {
        m_functions.reset();
        m_session.Stop();
        QV_API_Cleanup();
    }

    intptr_t Call(const char* pattern, void* parameter)
    {
        return QV_CallFunction(ServiceFunctionName(pattern, m_service).c_str(), parameter);
    }

    std::unique_ptr<NativeServiceFunctions> m_functions;
    TestSession m_session;
    ServiceHandle m_service { nullptr };
};

TEST_F(NativeServiceFunctionTest, BlockedContactsAreCountedThenListedInOrder)
{
    for (uint64_t id : { 1005, 12, 700 })
        m_session.Get().Blocked().Set(id, true);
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
        EXPECT_EQ(Call(kServiceGetBlockedContacts, &list), 1);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(std::vector<uint64_t>(ids, ids + 3), c.listed);
    }
}

TEST_F(NativeServiceFunctionTest, NoServiceIsABridgeWithoutBridges)
{
    BridgeIdRecord record { m_service, 99 };
    EXPECT_EQ(QV_CallFunction(kFunctionServiceHandleToBridgeId, &record), 1);
    EXPECT_EQ(record.bridgeId, 0);
}

namespace {

// The name of a function of the primary service, or of the connection when it has no %p.
std::string FunctionName(const char* pattern)
{
    return ServiceFunctionName(pattern, OwnedService(QV_GetPrimaryService()).Get());
}

std::vector<int64_t> g_callbackCodes;

intptr_t RecordCode(void*, RequestResult* result)
{
    g_callbackCodes.push_back(result->code);
    return 0;
}

}

// Every named function with a parameter record refuses a null one instead of reading it.
TEST_F(NativeServiceFunctionTest, ANullParameterRecordIsRefused)
{
    for (const char* pattern : { kFunctionRequestServerTimeDelta, kFunctionServiceHandleToBridgeId,
                                 kFunctionRequestMessageHistory, kFunctionSendPacket, kFunctionGetAvatar,
                                 kFunctionGetTile, kServiceRequestProfile, kServiceSetIdentity, kServiceSetAvatar,
                                 kServiceSetPresenceStatus, kServiceGetContactHandle, kServiceGetBlockedContacts }) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(QV_CallFunction(FunctionName(pattern).c_str(), nullptr), 0);
    }
}

// Between the session's end and the functions' (or before a session exists) every function
// answers "not online" and none makes a session.
TEST_F(NativeServiceFunctionTest, WithoutASessionEveryFunctionAnswersNotOnline)
{
    m_functions->SetSession(nullptr);
    m_session.Stop();
    g_callbackCodes.clear();
    ContactHandle dummy = QV_CreateContact(nullptr);
    int32_t delta = 7;
    BridgeIdRecord bridge { m_service, 99 };
    HistoryQuery history { -5, dummy, 0, 0, 0, 0, &RecordCode, nullptr };
    const char bytes[] = "P\n\n";
    PacketBytes packet { bytes, 3 };
    AvatarRequestRecord avatar {};
    avatar.id = 1002;
    TileQuery tile {};
    tile.callback = &RecordCode;
    uint64_t contactId = 1002;
    IdentityRecord identity { "Bob", nullptr };
    int32_t presence = 1;
    ContactHandleQuery query { 1002, nullptr, nullptr, 1, nullptr };
    uint64_t ids[1] = {};
    BlockedList blocked { ids, 1 };
    const struct {
        const char* pattern;
        void* parameter;
    } cases[] = {
        { kFunctionRequestServerTimeDelta, &delta }, { kFunctionServiceHandleToBridgeId, &bridge },
        { kFunctionSendPacket, &packet }, { kFunctionGetAvatar, &avatar }, { kServiceRequestProfile, &contactId },
        { kServiceSetIdentity, &identity }, { kServiceSetAvatar, &packet }, { kServiceSetPresenceStatus, &presence },
        { kServiceGetMyHandle, nullptr }, { kServiceGetContactHandle, &query }, { kServiceGetBlockedContacts, &blocked },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(QV_CallFunction(FunctionName(c.pattern).c_str(), c.parameter), 0);
    }
    EXPECT_EQ(delta, 0);
    EXPECT_EQ(bridge.bridgeId, 0);
    EXPECT_EQ(query.contact, nullptr);
    EXPECT_EQ(blocked.count, 0u);
    // The requests with a callback hear "not online" at once.
    EXPECT_EQ(QV_CallFunction(kFunctionRequestMessageHistory, &history), 1);
    EXPECT_EQ(QV_CallFunction(kFunctionGetTile, &tile), 1);
    EXPECT_EQ(g_callbackCodes, (std::vector<int64_t> { kRequestNotConnected, kRequestNotConnected }));
    // Nothing connected or made a contact on the way.
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 0);
    QV_ReleaseContact(dummy);
}
