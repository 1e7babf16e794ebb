#include "BridgeManager.h"

#include "AvatarStore.h"
#include "Bridge.h"
#include "BridgeRegistrationRequests.h"
#include "BridgeRequests.h"
#include "BridgeServiceType.h"
#include "ContactGroupRequests.h"
#include "FacebookRegisterRequest.h"
#include "MessageCommands.h"
#include "ServiceTypeRegistry.h"
#include "Session.h"

#include <api/Api.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kCommands[] = { "BRIDGE CONTACT ADD", "BRIDGE ON", "BRIDGE OFF", "BRIDGE CHAT CONTACT",
                                      "BRIDGE CONTACT", "BRIDGE MESG" };

// Fields that may travel as plain headers; any other field sends the whole map enciphered.
bool IsPlainField(const char* key)
{
    for (const char* plain : { "Status", "Nickname", "Remove-Status", "Remove-Nickname" }) {
        if (strcasecmp(key, plain) == 0)
            return true;
    }
    return false;
}

// The checksum list asks the server for the network's pictures, which premium accounts get:
// it goes unless pictures are hidden or the server named the user's privileges without premium.
// Before the privileges are known the list goes, so a premium user misses none.
bool AsksForPictures()
{
    if (QV_GetSettingLong(kSettingShowAvatars, 1) == 0)
        return false;
    return QV_GetVariantLong(kVariantPrivileges) == 0 || QV_GetPremiumState() != 0;
}

std::string Encoded(DataMapHandle map)
{
    std::string bytes(size_t(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

}

BridgeManager::BridgeManager(Session& session, ServiceTypeRegistry& types)
    : m_session(session)
    , m_types(types)
{
    for (const char* command : { "BRIDGE CONTACT ADD", "BRIDGE ON", "BRIDGE OFF", "BRIDGE CHAT CONTACT" })
        m_session.SetCommandHandler(command, &BridgeManager::OnBridgeCommand);
    m_session.SetCommandHandler("BRIDGE CONTACT", &BridgeManager::OnBridgeContacts);
    m_session.SetCommandHandler("BRIDGE MESG", &OnMesg);
    m_sessionEnded = QV_EventSubscribe(&BridgeManager::OnSessionEnded, kEventSessionEnded, this, 0);
    m_session.SetBridges(this);
}

BridgeManager::~BridgeManager()
{
    QV_EventUnsubscribe(m_sessionEnded);
    for (const char* command : kCommands)
        m_session.RemoveCommandHandler(command);
    m_session.SetBridges(nullptr);
    PurgeUnusedBridges();
    m_bridges.clear();
}

BridgeManager* BridgeManager::Of(Session& session)
{
    return dynamic_cast<BridgeManager*>(session.Bridges());
}

Bridge* BridgeManager::Find(uint64_t bridgeId) const
{
    auto it = m_bridges.find(bridgeId);
    return it == m_bridges.end() ? nullptr : it->second.get();
}

uint64_t BridgeManager::BridgeIdForService(ServiceHandle service) const
{
    for (const auto& [id, bridge] : m_bridges) {
        if (bridge->Service() == service)
            return id;
    }
    return 0;
}

ServiceHandle BridgeManager::ServiceForBridgeId(uint64_t bridgeId) const
{
    Bridge* bridge = Find(bridgeId);
    return bridge ? bridge->Service() : nullptr;
}

ContactHandle BridgeManager::ContactByUsername(uint64_t bridgeId, uint64_t contactId, const std::string& userName)
{
    Bridge* bridge = Find(bridgeId);
    return bridge ? bridge->GetContact(userName, contactId).Release() : nullptr;
}

GroupHandle BridgeManager::GroupChat(uint64_t bridgeId, uint64_t chatId) const
{
    Bridge* bridge = Find(bridgeId);
    GroupHandle group = bridge ? bridge->GroupById(chatId) : nullptr;
    return group ? QV_DuplicateGroupHandle(group) : nullptr;
}

void BridgeManager::ForgetFriendRequest(uint64_t bridgeId, uint64_t requestId)
{
    if (Bridge* bridge = Find(bridgeId))
        bridge->Requests().Remove(requestId);
}

void BridgeManager::OnBridgeEntry(uint64_t bridgeId, std::string_view description)
{
    PurgeUnusedBridges();
    OwnedDataMap entry = OwnedDataMap::FromBytes(description);
    const int32_t enabled = QV_GetDataMapInt(entry.Get(), "enabled");
    if (Bridge* known = Find(bridgeId))
        known->SetDropped(false);
    else {
        const int32_t type = QV_GetDataMapInt(entry.Get(), "bridge-type");
        const BridgeServiceType* serviceType = m_types.FindNumber(type);
        if (!serviceType) {
            QV_EventRaise(kEventServiceUnsupported, nullptr);
            return;
        }
        auto text = [&](const char* name) {
            const char* found = QV_GetDataMapString(entry.Get(), name);
            return std::string(found ? found : "");
        };
        Bridge::Account account;
        account.id = bridgeId;
        account.type = type;
        account.serviceType = serviceType->Handle();
        account.nickname = text("nickname");
        account.statusMessage = text("status");
        account.userName = text("username");
        account.notify = QV_GetDataMapInt(entry.Get(), "notify") != 0;
        OwnedDataMap rest = OwnedDataMap::FromBytes(description);
        for (const char* read : { "enabled", "bridge-type", "nickname", "username", "status", "notify" })
            QV_RemoveDataMapEntry(rest.Get(), read);
        account.data = rest.Get();
        m_bridges[bridgeId] = std::make_shared<Bridge>(*this, account);
    }
    if (enabled != 0) {
        const int32_t stored = QV_GetLastKnownBridgeState(static_cast<int64_t>(bridgeId));
        Find(bridgeId)->SetPresence(static_cast<uint32_t>(stored) | Bridge::kDoNotStore);
    }
}

void BridgeManager::SendBridgeUpdate(uint64_t bridgeId, DataMapHandle fields)
{
    if (!ServiceForBridgeId(bridgeId) || !fields)
        return;
    Packet packet("BRIDGE UPDATE");
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    std::vector<std::pair<std::string, std::string>> entries;
    bool plain = true;
    OwnedDataMap view(QV_DuplicateDataMapHandle(fields));
    view.ForEach([&](const char* key, std::string_view value) {
        entries.emplace_back(key, std::string(value));
        plain = plain && IsPlainField(key);
    });
    if (entries.empty())
        return;
    if (plain) {
        for (const auto& [key, value] : entries)
            packet.SetHeader(key, value);
    } else {
        packet.SetHeaderInt("IV", 8);
        packet.SetBody(m_session.Encipher(Encoded(fields)));
    }
    m_session.SendWithNewMesgId(packet);
}

void BridgeManager::SendBridgePresence(uint64_t bridgeId, int32_t presence)
{
    Bridge* bridge = Find(bridgeId);
    if (!bridge)
        return;
    Packet packet("BRIDGE UPDATE");
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    packet.SetHeaderInt("Online-Status", presence);
    bridge->SetAutoConnect(presence);
    m_session.SendWithNewMesgId(packet);
}

std::string BridgeManager::AvatarChecksums(const Bridge& bridge) const
{
    ServiceData record = ServiceDataOf(bridge.Service());
    OwnedDataMap checksums = OwnedDataMap::New();
    const std::map<std::string, std::string> versions = AvatarStore::UserAvatarVersions(record.key);
    for (const auto& [name, version] : versions)
        QV_SetDataMapString(checksums.Get(), name.c_str(), version.c_str());
    if (versions.empty())
        QV_SetDataMapEntry(checksums.Get(), "avatars_enabled", "1", 1);
    OwnedDataMap body = OwnedDataMap::New();
    const std::string list = Encoded(checksums.Get());
    QV_SetDataMapEntry(body.Get(), "checksum_list", list.data(), int32_t(list.size()));
    return Encoded(body.Get());
}

void BridgeManager::SendBridgeOnOff(uint64_t bridgeId, int32_t presence)
{
    Bridge* bridge = Find(bridgeId);
    if (!bridge)
        return;
    Packet packet(presence != 0 ? "BRIDGE ON" : "BRIDGE OFF");
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    packet.SetHeaderInt("Online-Status", presence);
    if (presence != 0 && AsksForPictures()) {
        packet.SetBody(AvatarChecksums(*bridge));
        packet.SetSplittable(true);
    }
    m_session.Requests().Send(std::make_shared<BridgeOnOffRequest>(packet, m_session));
    // A send that failed at once cleared it; the choice stands for the next session.
    if (Bridge* still = Find(bridgeId))
        still->SetAutoConnect(presence);
}

void BridgeManager::DeleteBridge(uint64_t bridgeId)
{
    if (!ServiceForBridgeId(bridgeId))
        return;
    Packet packet("BRIDGE UPDATE");
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    m_session.Requests().Send(std::make_shared<DeleteBridgeRequest>(packet, m_session));
}

void BridgeManager::SendContactAnswer(uint64_t bridgeId, uint64_t requestId, bool accepted)
{
    Packet packet("BRIDGE CONTACT ADD RESP");
    packet.SetHeaderUInt64("Response-Id", requestId);
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    if (accepted)
        packet.SetHeaderInt("Accepted", 1);
    m_session.Requests().Send(std::make_shared<ContactAddResponseRequest>(packet, m_session));
}

void BridgeManager::SendAddContact(uint64_t bridgeId, const char* userName, const char* message,
                                   RequestCallback callback, void* userData)
{
    Packet packet("BRIDGE CONTACT ADD");
    packet.SetHeaderUInt64("Bridge-Id", bridgeId);
    packet.SetHeader("Name", userName);
    packet.SetBody(message);
    m_session.Requests().Send(std::make_shared<CallbackRequest>(packet, callback, userData));
}

void BridgeManager::PurgeUnusedBridges()
{
    for (bool erased = true; erased;) {
        erased = false;
        for (auto it = m_bridges.begin(); it != m_bridges.end(); ++it) {
            if (!it->second->Live() && QV_GetHandleReferenceCount(it->second->Service()) == 1) {
                m_bridges.erase(it);
                erased = true;
                break;
            }
        }
    }
}

intptr_t BridgeManager::OnSessionEnded(void* context, void*)
{
    auto* self = static_cast<BridgeManager*>(context);
    for (auto& [id, bridge] : self->m_bridges)
        bridge->SetDropped(true);
    self->PurgeUnusedBridges();
    return 0;
}

int BridgeManager::OnBridgeCommand(Session& session, Packet& packet)
{
    BridgeManager* self = Of(session);
    Bridge* bridge = self ? self->Find(packet.GetHeaderUInt64("Bridge-Id")) : nullptr;
    if (!bridge)
        return 1;
    const std::string& command = packet.Command();
    if (command == "BRIDGE ON")
        bridge->OnBridgeOn();
    else if (command == "BRIDGE OFF")
        bridge->OnBridgeOff(packet.GetHeader("Reason"));
    else if (command == "BRIDGE CONTACT ADD")
        bridge->OnContactAdd(packet);
    else if (command == "BRIDGE CHAT CONTACT")
        bridge->OnChatContact(packet);
    return 1;
}

int BridgeManager::OnBridgeContacts(Session& session, Packet& packet)
{
    if (BridgeManager* self = Of(session))
        self->ApplyBridgeContacts(packet);
    return 1;
}

void BridgeManager::ApplyBridgeContacts(const Packet& packet)
{
    // Each entry goes to the bridge its own key names; a packet naming two bridges fills both.
    std::vector<uint64_t> touched;
    OwnedDataMap bridges = OwnedDataMap::FromBytes(packet.Body());
    bridges.ForEach([&](const char* key, std::string_view value) {
        const uint64_t bridgeId = static_cast<uint64_t>(std::strtoll(key, nullptr, 10));
        if (value.empty() || !ServiceForBridgeId(bridgeId))
            return;
        OwnedDataMap entry = OwnedDataMap::FromBytes(value);
        const char* contacts = nullptr;
        int32_t length = 0;
        if (QV_GetDataMapEntry(entry.Get(), "contacts", &contacts, &length))
            m_session.ApplyContacts(static_cast<int64_t>(bridgeId), contacts, length);
        if (std::find(touched.begin(), touched.end(), bridgeId) == touched.end())
            touched.push_back(bridgeId);
    });
    for (uint64_t bridgeId : touched) {
        OwnedGroup everyone(QV_GetGroup(0, 1));
        QV_EventRaise(kEventGroupChanged, everyone.Get());
        m_session.ApplyCustomNicknames(static_cast<int64_t>(bridgeId));
    }
}

void BridgeManager::SendRegister(const BridgeRegistrationRecord& record, int32_t typeNumber)
{
    Packet packet("BRIDGE REGISTER");
    packet.SetHeaderUInt64("Mesg-Id", record.registrationId);
    packet.SetHeaderInt("Bridge-Type", typeNumber);
    m_session.Requests().Send(std::make_shared<BridgeRegisterRequest>(packet, m_session, record));
}

void BridgeManager::SendRegisterFields(const BridgeRegistrationRecord& record)
{
    Packet packet("BRIDGE REGISTER FIELDS");
    packet.SetHeaderUInt64("Mesg-Id", record.registrationId);
    packet.SetHeaderInt("IV", 8);
    packet.SetBody(m_session.Encipher(record.form ? Encoded(record.form) : std::string()));
    m_session.Requests().Send(std::make_shared<BridgeRegisterStepRequest>(packet, record));
}

void BridgeManager::SendRegisterCancel(const BridgeRegistrationRecord& record)
{
    m_session.Requests().Send(std::make_shared<BridgeRegisterStepRequest>(Packet("BRIDGE REGISTER CANCEL"), record));
}

void BridgeManager::QueueFacebookRegistration(const BridgeRegistrationRecord& record)
{
    m_session.UrlQueue().PushBack(std::make_shared<FacebookRegisterRequest>(m_session, record));
}
