// One account of the user on another network that the server reaches on the user's behalf: a
// service of its own in the store, with the network's contacts, group chats and the friend
// requests that wait for the user's answer. Live while the profile names it; dropped (hidden,
// emptied) when the session ends or it is deleted, and revived in place by a later profile.
// Owned by the bridge manager. UI thread only.
#pragma once

#include <api/Api.h>
#include <api/OwnedHandle.h>

#include "FriendRequest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class BridgeManager;
class BridgeServiceFunctions;
class Packet;

class Bridge {
public:
    struct Account {
        uint64_t id { 0 };
        int32_t type { 0 };
        // Null for a network no longer offered: then no icon either.
        ServiceTypeHandle serviceType { nullptr };
        std::string nickname;
        std::string statusMessage;
        std::string userName;
        bool notify { false };
        // The rest of the profile's description, merged into the service's own map; may be null.
        DataMapHandle data { nullptr };
    };

    Bridge(BridgeManager& manager, const Account& account);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    uint64_t Id() const { return m_id; }
    int32_t Type() const { return m_type; }
    ServiceHandle Service() const { return m_service.Get(); }
    bool Live() const { return m_live; }
    BridgeManager& Manager() { return m_manager; }

    void SetDropped(bool dropped);
    void SetState(int32_t state);
    // The presence asked for, with no reason shown.
    void SetAutoConnect(int32_t presence);
    // Low 16 bits the presence; kDoNotStore keeps the stored choice as it is.
    static constexpr uint32_t kDoNotStore = 0x10000;
    void SetPresence(uint32_t flags);

    void OnBridgeOn();
    void OnBridgeOff(const std::string& reason);
    void OnContactAdd(const Packet& packet);
    void OnChatContact(const Packet& packet);

    OwnedContact ContactById(uint64_t id);
    OwnedContact GetContact(const std::string& userName, uint64_t id);
    OwnedContact ContactByKey(const std::string& key);
    // No new reference; null when unknown.
    GroupHandle GroupById(uint64_t chatId) const;

    // The network's people as the server knows them go; those the user interface still holds
    // stay, shown offline.
    void ReleaseContacts();
    void ReleaseGroups();

    FriendRequestList& Requests() { return m_requests; }

private:
    ServiceData ReadService() const;
    void RaiseServicesChanged();

    BridgeManager& m_manager;
    uint64_t m_id { 0 };
    int32_t m_type { 0 };
    OwnedService m_service;
    bool m_live { false };
    std::unique_ptr<BridgeServiceFunctions> m_functions;
    std::map<uint64_t, OwnedGroup> m_groups;
    std::map<uint64_t, OwnedContact> m_contactsById;
    std::map<std::string, OwnedContact> m_contactsByName;
    std::map<std::string, OwnedContact> m_contactsByKey;
    // Holds the service only while the bridge is live.
    FriendRequestList m_requests { nullptr };
};
