// What the session's handlers and the named functions ask of the user's bridges to other
// networks. The bridge manager answers it; while none is set, no service is a bridge.
#pragma once

#include <api/Types.h>

#include <cstdint>
#include <string>
#include <string_view>

class Packet;

class BridgeDirectory {
public:
    virtual ~BridgeDirectory() = default;

    // The Bridge-Id of the bridge whose service this is; 0 for any other service.
    virtual uint64_t BridgeIdForService(ServiceHandle service) const = 0;
    // The bridge's service (no new reference), null for an unknown id.
    virtual ServiceHandle ServiceForBridgeId(uint64_t bridgeId) const = 0;
    // A new reference to the bridge's contact with that user name (created when unknown), null
    // when the bridge is unknown.
    virtual ContactHandle ContactByUsername(uint64_t bridgeId, uint64_t contactId, const std::string& userName) = 0;
    // A new reference to a group chat of the bridge, null when either is unknown.
    virtual GroupHandle GroupChat(uint64_t bridgeId, uint64_t chatId) const = 0;
    // The friend request of the bridge's network is answered and no longer pending.
    virtual void ForgetFriendRequest(uint64_t bridgeId, uint64_t requestId) = 0;
    // One entry of the profile's "BRIDGE": the bridge's description, an encoded data map.
    virtual void OnBridgeEntry(uint64_t bridgeId, std::string_view description) = 0;
};
