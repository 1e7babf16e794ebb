// The named functions of the user's own service and of the connection as a whole, registered
// while the plug-in runs. Every record below crosses into the program and the other plug-ins.
//
//   "Connection/RequestServerTimeDelta"   int32* out: the server time delta's seconds -> 1
//   "Connection/ServiceHandleToBridgeID"  BridgeIdRecord* (api/Services.h) -> 1
//   "Connection/RequestMessageHistory"    HistoryQuery* -> 1; answers reach its callback
//   "Connection/SendPacket"               PacketBytes* (api/Profile.h): a packet in wire form
//                                         -> 1 sent, 0 not connected or failed
//   "Connection/GetMorvantaAvatar"        AvatarQuery* -> 1; fetches unless avatars are hidden
//   "Connection/GetTile"                  TileQuery* -> 1; the answer reaches its callback
//   "Service/%p/RequestProfile"           uint64* contact id -> 1 sent, 0 not online
//   "Service/%p/SetIdentity"              IdentityRecord* -> 1 sent, 0 not online (kept anyway)
//   "Service/%p/SetAvatar"                PacketBytes*: the picture -> 1 sent, 0 not online
//   "Service/%p/SetPresenceStatus"        int32* presence -> 1 done, 0 refused
//   "Service/%p/GetMyHandle"              none -> the user's own ContactHandle (released by
//                                         the caller) or null
//   "Service/%p/GetContactHandle"         ContactHandleQuery* -> 1
//   "Service/%p/GetBlockedContacts"       BlockedList* -> 1
// %p is the primary service handle.
//
// Event raised: "autotext/parse" with an AutoTextParse*, for the nickname and the status
// message before they are sent; a subscriber may write an expansion into result.
#pragma once

#include "Request.h"

#include <api/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HistoryQuery {
    // Messages wanted; the chat window passes minus the number (at most 20).
    int32_t count;
    // The contact, or the group when isGroup is set.
    HandleBlock* target;
    uint8_t isGroup;
    // The point in time the history runs back from.
    int32_t seconds;
    int32_t microseconds;
    int32_t reserved;
    // Called with every answer: code 0 while messages follow, another code at the end.
    RequestCallback callback;
    void* userData;
};

struct AvatarQuery {
    int64_t id;
    // Icon id of the avatar already stored, 0 when none.
    int32_t version;
    uint8_t isGroup;
    // Size wanted, 0 for the server's default.
    int32_t size;
};

struct TileQuery {
    uint32_t size;
    int32_t x;
    int32_t y;
    int32_t zoom;
    char key[64];
    RequestCallback callback;
    void* userData;
};

// Null or empty texts leave that part unset.
struct IdentityRecord {
    const char* nickname;
    const char* statusMessage;
};

struct ContactHandleQuery {
    uint64_t id;
    int32_t reserved;
    // Read by the bridges only.
    const char* userName;
    uint8_t create;
    // Written when the contact is found or created; the caller presets null and releases it.
    ContactHandle contact;
};

struct BlockedList {
    // Room for count ids, or null to learn the count.
    uint64_t* ids;
    // In: the room; out: the number of blocked contacts when it differs.
    uint32_t count;
};

// The parameter of "autotext/parse"; the raiser zero-fills result.
struct AutoTextParse {
    const char* text;
    char result[128];
};

// The identity last chosen while not online: the sign-in's profile replaces the stored
// outlines, so it is sent again once the session is online.
struct PendingIdentity {
    bool nicknameGiven { false };
    bool statusGiven { false };
    std::string nickname;
    std::string statusMessage;
};

class NativeServiceFunctions {
public:
    static NativeServiceFunctions& Instance();
    static bool Exists();
    static void Destroy();

    // "Service/%p/..." or "ServiceType/%p/..." for the service handle.
    static std::string NameFor(const char* pattern, ServiceHandle service);

private:
    NativeServiceFunctions();
    ~NativeServiceFunctions();
    NativeServiceFunctions(const NativeServiceFunctions&) = delete;
    NativeServiceFunctions& operator=(const NativeServiceFunctions&) = delete;

    static intptr_t RequestServerTimeDelta(void* context, void* parameter);
    static intptr_t ServiceHandleToBridgeId(void* context, void* parameter);
    static intptr_t RequestMessageHistory(void* context, void* parameter);
    static intptr_t SendPacket(void* context, void* parameter);
    static intptr_t GetMorvantaAvatar(void* context, void* parameter);
    static intptr_t GetTile(void* context, void* parameter);
    static intptr_t RequestProfile(void* context, void* parameter);
    static intptr_t SetIdentity(void* context, void* parameter);
    static intptr_t SetAvatar(void* context, void* parameter);
    static intptr_t SetPresenceStatus(void* context, void* parameter);
    static intptr_t GetMyHandle(void* context, void* parameter);
    static intptr_t GetContactHandle(void* context, void* parameter);
    static intptr_t GetBlockedContacts(void* context, void* parameter);

    void Add(const std::string& name, NamedFunctionProc procedure);
    static intptr_t OnStateChanged(void* context, void* parameter);

    std::vector<std::string> m_names;
    std::optional<PendingIdentity> m_pendingIdentity;
    Subscription* m_stateWatch { nullptr };
};
