// The networks the server can bridge, as the profile announces them: a service type each, with
// its capabilities and this plug-in's icons, gone when the session ends; and the sign-up of a
// bridge account through a type's functions against the development server, which deciphers
// the form's fields.
#include "ServerFixture.h"

#include "BridgeServiceType.h"

#include <api/Api.h>

#include <string>
#include <vector>

using servertest::SessionTest;

namespace {

// The capabilities read a setting: the api's state is the test's, and goes with it.
class BridgeServiceTypeTable : public testdevice::DeviceTest {
protected:
    void TearDown() override
    {
        QV_API_Cleanup();
        DeviceTest::TearDown();
    }
};

TEST_F(BridgeServiceTypeTable, IconsAndCapabilities)
{
    const struct {
        int32_t type;
        int32_t first;
        int32_t second;
    } icons[] = { { 1, 123, 103 }, { 6, 126, 108 }, { 7, 131, 132 }, { 9, 131, 132 }, { 10, 131, 132 },
                  { 11, 130, 129 }, { 12, 131, 132 }, { 13, 128, 127 }, { 14, 134, 133 }, { 15, 134, 133 },
                  { 16, 131, 132 }, { 0, 131, 132 }, { -3, 131, 132 } };
    for (const auto& c : icons)
        EXPECT_EQ(BridgeServiceType::Icons(c.type), std::make_pair(c.first, c.second)) << c.type;

    const struct {
        uint32_t server;
        int32_t history;
        uint32_t kept;
    } capabilities[] = { { 0x27, 0, 0x3 }, { 0x27, 1, 0x7 }, { 0x20, 1, 0 }, { 0xFFFF, 0, 0xFFDB } };
    for (const auto& c : capabilities) {
        QV_SetSettingLong("Connection/EnableBridgeHistory", c.history);
        EXPECT_EQ(BridgeServiceType::CapabilitiesFromServer(c.server), c.kept) << c.server << " " << c.history;
    }
    QV_SetSettingLong("Connection/EnableBridgeHistory", 0);
}

struct Registration {
    std::vector<uint64_t> ids;
    std::vector<intptr_t> outcomes;
    static void Record(void* context, void* result)
    {
        static_cast<Registration*>(context)->ids.push_back(static_cast<BridgeRegistrationRecord*>(result)->registrationId);
    }
    static void Outcome(void* context, void* result)
    {
        static_cast<Registration*>(context)->outcomes.push_back(reinterpret_cast<intptr_t>(result));
    }
};

struct Form {
    int64_t transactionId { 0 };
    std::string body;
};

class BridgeRegistrationTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_replies = QV_EventSubscribe(&BridgeRegistrationTest::OnReply, kEventBridgeRegisterReply, this, 0);
    }
    void TearDown() override
    {
        QV_EventUnsubscribe(m_replies);
        SessionTest::TearDown();
    }

    std::vector<ServiceTypeHandle> Types()
    {
        ServiceTypeHandle types[16] = {};
        uint32_t count = 16;
        QV_GetServiceTypes(types, &count);
        return std::vector<ServiceTypeHandle>(types, types + count);
    }

    intptr_t Call(const char* pattern, ServiceTypeHandle type, BridgeRegistrationRecord& record)
    {
        return QV_CallFunction(ServiceFunctionName(pattern, type).c_str(), &record);
    }

    // The last packet of that command the server received from demo, as JSON text.
    std::string LastReceived(const char* command)
    {
        std::string answer = Control(std::string(R"({"cmd": "received", "user": "demo", "command": ")") + command + "\"}");
        size_t at = answer.rfind(std::string("\"command\": \"") + command + "\"");
        return at == std::string::npos ? std::string() : answer.substr(at, answer.find("\"index\"", at) - at);
    }

    // The length of the body of a packet that LastReceived gave.
    static size_t BodyLength(const std::string& entry)
    {
        const size_t at = entry.find("\"body_b64\": \"");
        if (at == std::string::npos)
            return std::string::npos;
        const size_t start = at + 13;
        const std::string text = entry.substr(start, entry.find('"', start) - start);
        size_t padding = 0;
        for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
            ++padding;
        return text.size() / 4 * 3 - padding;
    }

    static intptr_t OnReply(void* context, void* parameter)
    {
        const auto* reply = static_cast<const BridgeRegisterReply*>(parameter);
        static_cast<BridgeRegistrationTest*>(context)->forms.push_back(
            { reply->transactionId, std::string(reply->body, size_t(reply->length)) });
        return 0;
    }

    std::vector<Form> forms;
    Registration registration;

private:
    Subscription* m_replies { nullptr };
};

TEST_F(BridgeRegistrationTest, AnnouncedNetworksBecomeTypesForTheSession)
{
    SignInAsDemo();
    std::vector<ServiceTypeHandle> types = Types();
    ASSERT_EQ(types.size(), 1u);
    ServiceTypeData record {};
    record.size = sizeof record;
    QV_GetServiceTypeData(types[0], &record);
    EXPECT_EQ(record.typeNumber, 1);
    EXPECT_STREQ(record.code, "testnet");
    EXPECT_STREQ(record.description, "Test network");
    EXPECT_STREQ(record.avatarType, "image/png");
    EXPECT_EQ(record.avatarWidth, 48);
    EXPECT_EQ(record.capabilities, 0x43u) << "the server's 0x47 without history";
    EXPECT_EQ(record.firstIconResource, 123);
    EXPECT_EQ(record.secondIconResource, 103);
    // Both icons are the plug-in's own resources.
    ASSERT_NE(record.firstIconModule, nullptr);
    EXPECT_EQ(record.firstIconModule, record.secondIconModule);
    for (int32_t id : { record.firstIconResource, record.secondIconResource }) {
        HICON icon = LoadIconW(record.firstIconModule, MAKEINTRESOURCEW(id));
        EXPECT_NE(icon, nullptr) << id;
        if (icon)
            DestroyIcon(icon);
    }
    // A later profile announcing the networks again replaces the type: it is never listed twice.
    Control(R"({"cmd": "profile", "user": "demo", "map": {"supported_services": {"1": {"service": "testnet", )"
            R"("desc": "Test network again", "capability": "71"}}}})");
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ServiceTypeHandle> now = Types();
        ServiceTypeData again {};
        again.size = sizeof again;
        if (now.size() == 1)
            QV_GetServiceTypeData(now[0], &again);
        return now.size() == 1 && again.description && std::string(again.description) == "Test network again";
    }, 20)) << Types().size();
    types = Types();
    const std::string registerName = ServiceFunctionName(kServiceTypeRegister, types[0]);

    // Signing out ends the session: the type and its functions go.
    int32_t offline = 0;
    const OwnedService service(QV_GetPrimaryService());
    QV_CallFunction(ServiceFunctionName(kServiceSetPresenceStatus, service.Get()).c_str(), &offline);
    ASSERT_TRUE(WaitForState(0));
    EXPECT_TRUE(Types().empty());
    BridgeRegistrationRecord stale { types[0], 0, nullptr, &Registration::Record, &registration };
    EXPECT_EQ(QV_CallFunction(registerName.c_str(), &stale), 0);
    EXPECT_EQ(stale.registrationId, 0u);
}

TEST_F(BridgeRegistrationTest, TheFilledFormTravelsEncipheredAndTheServerTakesIt)
{
    SignInAsDemo();
    const ServiceTypeHandle type = Types().at(0);
    BridgeRegistrationRecord record { type, 0, nullptr, &Registration::Record, &registration };
    const intptr_t id = Call(kServiceTypeRegister, type, record);
    ASSERT_NE(id, 0);
    EXPECT_EQ(uint64_t(id), record.registrationId);
    ASSERT_TRUE(PumpUntil([&] { return !forms.empty() && !registration.ids.empty(); }, 20));
    EXPECT_EQ(uint64_t(forms[0].transactionId), record.registrationId);
    EXPECT_FALSE(forms[0].body.empty());
    const std::string asked = LastReceived("BRIDGE REGISTER");
    EXPECT_NE(asked.find("\"bridge-type\": \"1\""), std::string::npos) << asked;

    // A second registration of the same type gets its own id.
    BridgeRegistrationRecord other { type, 0, nullptr, nullptr, nullptr };
    const intptr_t otherId = Call(kServiceTypeRegister, type, other);
    EXPECT_NE(otherId, id);

    OwnedDataMap fields = OwnedDataMap::New();
    QV_SetDataMapString(fields.Get(), "Username", "me@testnet");
    QV_SetDataMapString(fields.Get(), "Password", "secret");
    const int32_t encoded = QV_EncodeDataMap(fields.Get(), nullptr);
    BridgeRegistrationRecord filled { type, record.registrationId, fields.Get(), &Registration::Record, &registration };
    registration.ids.clear();
    ASSERT_EQ(Call(kServiceTypeRegisterFields, type, filled), 1);
    // The server answers 0 only to fields it could decipher and that hold a user name and password.
    ASSERT_TRUE(PumpUntil([&] { return !registration.ids.empty(); }, 20));
    EXPECT_EQ(registration.ids[0], record.registrationId);
    const std::string sent = LastReceived("BRIDGE REGISTER FIELDS");
    EXPECT_NE(sent.find("\"mesg-id\": \"" + std::to_string(record.registrationId) + "\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"iv\": \"8\""), std::string::npos) << sent;
    EXPECT_EQ(sent.find("me@testnet"), std::string::npos) << "no field in clear";
    EXPECT_EQ(sent.find("secret"), std::string::npos) << "no field in clear";
    EXPECT_EQ(BodyLength(sent), size_t(encoded) + 8) << sent;
}

TEST_F(BridgeRegistrationTest, AFormGivenWithTheRequestIsSentOnceTheServerTakesIt)
{
    SignInAsDemo();
    const ServiceTypeHandle type = Types().at(0);
    OwnedDataMap fields = OwnedDataMap::New();
    QV_SetDataMapString(fields.Get(), "Username", "early@testnet");
    QV_SetDataMapString(fields.Get(), "Password", "pw");
    BridgeRegistrationRecord record { type, 0, fields.Get(), &Registration::Record, &registration };
    ASSERT_NE(Call(kServiceTypeRegister, type, record), 0);
    fields.Reset();
    // The answer to the request, then the answer to the fields: one report each.
    ASSERT_TRUE(PumpUntil([&] { return registration.ids.size() == 2; }, 20));
    EXPECT_EQ(registration.ids[0], record.registrationId);
    EXPECT_EQ(registration.ids[1], record.registrationId);
}

TEST_F(BridgeRegistrationTest, CancelAndUnknownTypes)
{
    SignInAsDemo();
    const ServiceTypeHandle type = Types().at(0);
    BridgeRegistrationRecord record { type, 0, nullptr, nullptr, nullptr };
    ASSERT_NE(Call(kServiceTypeRegister, type, record), 0);
    BridgeRegistrationRecord cancel { type, record.registrationId, nullptr, &Registration::Record, &registration };
    ASSERT_EQ(Call(kServiceTypeRegisterCancel, type, cancel), 1);
    ASSERT_TRUE(PumpUntil([&] { return !registration.ids.empty(); }, 20));
    const std::string sent = LastReceived("BRIDGE REGISTER CANCEL");
    EXPECT_EQ(sent.find("\"mesg-id\": \"" + std::to_string(record.registrationId) + "\""), std::string::npos)
        << "its own id, not the registration's: " << sent;
    EXPECT_EQ(BodyLength(sent), 0u) << sent;

    // A record naming a type the registry does not hold: nothing is sent.
    const std::string before = Control(R"({"cmd": "received", "user": "demo", "command": "BRIDGE REGISTER"})");
    BridgeRegistrationRecord foreign { reinterpret_cast<ServiceTypeHandle>(&record), 0, nullptr, nullptr, nullptr };
    EXPECT_EQ(Call(kServiceTypeRegister, type, foreign), 0);
    EXPECT_EQ(foreign.registrationId, 0u);
    EXPECT_EQ(Control(R"({"cmd": "received", "user": "demo", "command": "BRIDGE REGISTER"})"), before);
}

TEST_F(BridgeRegistrationTest, TheWebSignUpFetchesTheFormAndClearsItsKey)
{
    SignInAsDemo();
    // The key the web sign-up left in the user's profile, on both sides.
    OwnedDataMap update = OwnedDataMap::New();
    QV_SetDataMapString(update.Get(), "userdata.extbridge.pending.f_req", "web-key-1");
    QV_SetSubProfileSection(update.Get());
    const char* key = "web-key-1";
    QV_SetNestedAttribute(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "extbridge.pending.f_req",
                          &key, 9);
    const ServiceTypeHandle type = Types().at(0);
    BridgeRegistrationRecord record { type, 0, nullptr, nullptr, nullptr };
    ASSERT_NE(Call(kServiceTypeRegister, type, record), 0);
    BridgeRegistrationRecord web { type, record.registrationId, nullptr, &Registration::Outcome, &registration };
    ASSERT_EQ(Call(kServiceTypeRegisterFacebook, type, web), 1);
    ASSERT_TRUE(PumpUntil([&] { return !registration.outcomes.empty(); }, 20));
    EXPECT_EQ(registration.outcomes[0], 1);
    // The fetched fields went on: the server took them (a second report, with the record).
    ASSERT_TRUE(PumpUntil([&] { return registration.outcomes.size() == 2; }, 20));
    const std::string fetched = LastReceived("URL");
    EXPECT_NE(fetched.find("/c/fq.php?client_key=web%2dkey%2d1&sub_id="), std::string::npos) << fetched;
    char* left = nullptr;
    int32_t length = 0;
    QV_GetNestedAttribute(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), "extbridge.pending.f_req",
                          &left, &length);
    EXPECT_EQ(length, 0);
    QV_FreeNestedAttribute(&left);

    // Without a key on the server the fetch fails: the caller hears 0.
    registration.outcomes.clear();
    ASSERT_EQ(Call(kServiceTypeRegisterFacebook, type, web), 1);
    ASSERT_TRUE(PumpUntil([&] { return !registration.outcomes.empty(); }, 20));
    EXPECT_EQ(registration.outcomes[0], 0);
}

}
