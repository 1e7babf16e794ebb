// The handlers of answers and notices on a session of this process: answers reaching the web
// request queue, avatars of bridged contacts reaching the avatar store through the bridges, and
// bridge registration answers reaching their subscriber.
#include "OneBridge.h"
#include "HostSockets.h"
#include "InboundCommands.h"
#include "PngBuilder.h"
#include "Session.h"
#include "TestSession.h"
#include "TestDevice.h"

#include <api/Api.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <map>

namespace {

class RecordingRequest : public UrlRequest {
public:
    RecordingRequest()
        : UrlRequest("http://example/x")
    {
    }
    void OnResponse(const Packet&) override { ++answers; }
    void OnFailed(int32_t code) override { failures.push_back(code); }

    int answers { 0 };
    std::vector<int32_t> failures;
};

std::string IconBody(const char* bridgeId, const std::string& userName, const std::string& checksum,
    const std::string& picture)
{
    DataMapHandle map = QV_CreateDataMap();
    QV_SetDataMapString(map, "bridgeid", bridgeId);
    QV_SetDataMapString(map, "username", userName.c_str());
    QV_SetDataMapString(map, "checksum", checksum.c_str());
    QV_SetDataMapEntry(map, "icon", picture.data(), static_cast<int32_t>(picture.size()));
    std::string body(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, body.data());
    QV_ReleaseDataMap(map);
    return body;
}

std::string RawCode(uint32_t code)
{
    return PngBuilder::Big32(code);
}

}

class InboundCommandTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        CreateDirectoryW(u"\\Avatars", nullptr);
        ServiceTypeData type {};
        type.size = sizeof type;
        m_type = QV_CreateServiceType(&type);
        ServiceData record {};
        record.size = sizeof record;
        record.mask = kServiceMaskType | kServiceMaskUserName;
        record.type = m_type;
        record.userName = "demo@testnet";
        m_bridgeService = QV_CreateService(&record);
        m_bridges = std::make_unique<OneBridge>(m_bridgeService);
        testSession.Start().SetBridges(m_bridges.get());
    }

    void TearDown() override
    {
        testSession.Stop();
        m_bridges.reset();
        QV_ReleaseService(m_bridgeService);
        QV_DeleteServiceType(m_type);
        QV_API_Cleanup();
    }

    std::string StoredAvatar(const std::string& name, bool sideFile)
    {
        ServiceData record {};
        record.size = sizeof record;
        QV_GetServiceData(m_bridgeService, &record);
        std::string bytes(static_cast<size_t>(QV_GetAvatarData(record.key, name.c_str(), nullptr, 0, sideFile, 0)), '\0');
        if (!bytes.empty())
            QV_GetAvatarData(record.key, name.c_str(), reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                             sideFile, 0);
        return bytes;
    }

    ServiceTypeHandle m_type { nullptr };
    ServiceHandle m_bridgeService { nullptr };
    std::unique_ptr<OneBridge> m_bridges;
    TestSession testSession;
};

TEST_F(InboundCommandTest, BridgedAvatarsAreStoredNormalisedAndAnnounced)
{
    std::vector<ContactHandle> changed;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* parameter) -> intptr_t {
            static_cast<std::vector<ContactHandle>*>(context)->push_back(static_cast<ContactHandle>(parameter));
            return 0;
        },
        kEventContactChanged, &changed, 0);
    const std::string jpeg("\xFF\xD8\xFF\xE0 not decoded here", 22);
    struct Case {
        const char* name;
        std::string picture;
        std::string stored;
    };
    const Case cases[] = {
        { "png with another zlib header", PngBuilder::Picture(9), PngBuilder::Picture(6) },
        { "png already normal", PngBuilder::Picture(6), PngBuilder::Picture(6) },
        { "jpeg", jpeg, jpeg },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        Packet packet("ICON");
        packet.SetBody(IconBody("7", "dave@testnet", "c0ffee", c.picture));
        EXPECT_EQ(OnIcon(testSession.Get(), packet), 1);
        EXPECT_EQ(StoredAvatar("dave@testnet", false), c.stored);
        EXPECT_EQ(StoredAvatar("dave@testnet", true), std::string("c0ffee\0dave@testnet\0", 20));
        ContactHandle dave = m_bridges->Contact("dave@testnet");
        ContactData record {};
        record.size = sizeof record;
        QV_GetContactData(dave, &record);
        EXPECT_EQ(record.avatarCached, 1);
        EXPECT_NE(std::find(changed.begin(), changed.end(), dave), changed.end());
    }
    QV_EventUnsubscribe(watch);
}

TEST_F(InboundCommandTest, AvatarsOfUnknownBridgesAreNotStored)
{
    for (const char* bridgeId : { "8", "", "-7" }) {
        SCOPED_TRACE(bridgeId);
        Packet packet("ICON");
        packet.SetBody(IconBody(bridgeId, "dave@testnet", "1", PngBuilder::Picture(6)));
        EXPECT_EQ(OnIcon(testSession.Get(), packet), 0);
        EXPECT_EQ(StoredAvatar("dave@testnet", false), "");
    }
    // Without any bridges nothing is known.
    testSession.Get().SetBridges(nullptr);
    Packet packet("ICON");
    packet.SetBody(IconBody("7", "dave@testnet", "1", PngBuilder::Picture(6)));
    EXPECT_EQ(OnIcon(testSession.Get(), packet), 0);
    EXPECT_EQ(StoredAvatar("dave@testnet", false), "");
}

TEST_F(InboundCommandTest, OnlyRefusalsEndTheWebRequestInFlight)
{
    Session& session = testSession.Get();
    // A peer that only listens, so the request goes out and waits for its answer.
    hostsockets::Peer peer;
    session.TcpSocket::Connect("127.0.0.1", peer.port);
    peer.Accept();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!session.IsConnected() && std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        usleep(2000);
    }
    ASSERT_TRUE(session.IsConnected());
    auto request = std::make_shared<RecordingRequest>();
    session.UrlQueue().PushBack(request);
    ASSERT_EQ(session.UrlQueue().InFlight(), 1u);
    struct Case {
        const char* name;
        int64_t mesgId;
        bool text;
        std::string body;
        size_t inFlight;
    };
    const Case cases[] = {
        { "text answer", request->MesgId(), true, "busy", 1 },
        { "code 0", request->MesgId(), false, RawCode(0), 1 },
        { "odd length", request->MesgId(), false, std::string("\0\5", 2), 1 },
        { "refusal of another id", request->MesgId() + 1, false, RawCode(5), 1 },
        { "refusal", request->MesgId(), false, RawCode(5), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet packet("RESPONSE");
        packet.SetHeaderUInt64("Mesg-Id", static_cast<uint64_t>(c.mesgId));
        if (c.text)
            packet.SetHeaderInt("Type", 1);
        packet.SetBody(c.body);
        EXPECT_EQ(OnResponse(session, packet), 1);
        EXPECT_EQ(session.UrlQueue().InFlight(), c.inFlight);
    }
    EXPECT_EQ(request->failures, (std::vector<int32_t> { 5 }));
    EXPECT_EQ(request->answers, 0);
}

TEST_F(InboundCommandTest, BridgeRegistrationAnswersReachTheirSubscriber)
{
    struct Seen {
        int64_t transactionId { -1 };
        std::string body;
        bool terminated { false };
    } seen;
    Subscription* watch = QV_EventSubscribe(
        [](void* context, void* parameter) -> intptr_t {
            auto* reply = static_cast<BridgeRegisterReply*>(parameter);
            auto* seen = static_cast<Seen*>(context);
            seen->transactionId = reply->transactionId;
            seen->body.assign(reply->body, static_cast<size_t>(reply->length));
            seen->terminated = reply->body[reply->length] == '\0';
            return 0;
        },
        kEventBridgeRegisterReply, &seen, 0);
    Packet packet("BRIDGE REGISTER");
    packet.SetHeader("trans-id", "12345678901");
    packet.SetBody(std::string("form\0data", 9));
    EXPECT_EQ(OnBridgeRegister(testSession.Get(), packet), 1);
    EXPECT_EQ(seen.transactionId, 12345678901);
    EXPECT_EQ(seen.body, std::string("form\0data", 9));
    EXPECT_TRUE(seen.terminated);

    Packet bare("BRIDGE REGISTER");
    OnBridgeRegister(testSession.Get(), bare);
    EXPECT_EQ(seen.transactionId, 0);
    EXPECT_EQ(seen.body, "");
    QV_EventUnsubscribe(watch);
}
