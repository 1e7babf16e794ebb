// The user's accounts on other networks that the server bridges, by Bridge-Id, live or dropped:
// it takes the profile's bridge descriptions and the bridge commands, builds and sends the bridge
// packets, drops every bridge when the session ends, and signs up new accounts. Owned by the
// plug-in from its start to its stop, made after the service-type registry and gone before it.
// UI thread only.
#pragma once

#include "BridgeDirectory.h"

#include <api/Connection.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class Bridge;
class Packet;
class ServiceTypeRegistry;
class Session;

class BridgeManager final : public BridgeDirectory {
public:
    BridgeManager(Session& session, ServiceTypeRegistry& types);
    ~BridgeManager() override;
    BridgeManager(const BridgeManager&) = delete;
    BridgeManager& operator=(const BridgeManager&) = delete;

    Session& OwningSession() { return m_session; }
    // The session's bridge manager; null once it has gone (requests may outlive it).
    static BridgeManager* Of(Session& session);

    uint64_t BridgeIdForService(ServiceHandle service) const override;
    ServiceHandle ServiceForBridgeId(uint64_t bridgeId) const override;
    ContactHandle ContactByUsername(uint64_t bridgeId, uint64_t contactId, const std::string& userName) override;
    GroupHandle GroupChat(uint64_t bridgeId, uint64_t chatId) const override;
    void OnBridgeEntry(uint64_t bridgeId, std::string_view description) override;
    void ForgetFriendRequest(uint64_t bridgeId, uint64_t requestId) override;

    // The bridge of that id, live or dropped; null when unknown.
    Bridge* Find(uint64_t bridgeId) const;
    size_t Count() const { return m_bridges.size(); }

    void SendBridgeUpdate(uint64_t bridgeId, DataMapHandle fields);
    void SendBridgePresence(uint64_t bridgeId, int32_t presence);
    void SendBridgeOnOff(uint64_t bridgeId, int32_t presence);
    void DeleteBridge(uint64_t bridgeId);
    void SendContactAnswer(uint64_t bridgeId, uint64_t requestId, bool accepted);
    void SendAddContact(uint64_t bridgeId, const char* userName, const char* message, RequestCallback callback,
                        void* userData);
    // Dropped bridges that nobody outside holds go.
    void PurgeUnusedBridges();

    // Asks for a network's sign-up form; the record's registration id is already written.
    void SendRegister(const BridgeRegistrationRecord& record, int32_t typeNumber);
    // The filled form, enciphered with the session's cipher.
    void SendRegisterFields(const BridgeRegistrationRecord& record);
    void SendRegisterCancel(const BridgeRegistrationRecord& record);
    // The form the user filled on the web, fetched and then sent as the fields.
    void QueueFacebookRegistration(const BridgeRegistrationRecord& record);

private:
    static int OnBridgeCommand(Session& session, Packet& packet);
    static int OnBridgeContacts(Session& session, Packet& packet);
    static intptr_t OnSessionEnded(void* context, void* parameter);
    void ApplyBridgeContacts(const Packet& packet);
    // The body of a "BRIDGE ON": the versions of the avatars already stored for the bridge.
    std::string AvatarChecksums(const Bridge& bridge) const;

    Session& m_session;
    ServiceTypeRegistry& m_types;
    std::map<uint64_t, std::shared_ptr<Bridge>> m_bridges;
    Subscription* m_sessionEnded { nullptr };
};
