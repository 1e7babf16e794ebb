// What the connection plug-in offers every other module: its named functions, events and
// variants, each with its parameter and result, and the records that cross with them. The
// records' layouts are fixed: separately built modules fill them in.
#pragma once

#include <api/Functions.h>
#include <api/Groups.h>
#include <api/OwnedHandle.h>
#include <api/Types.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Code of a request that could not be sent, was pending when the session ended, or was made while
// the plug-in has no session: "not online".
inline constexpr int64_t kRequestNotConnected = 100;

// The server's result codes that the user's screens tell apart; each command gives a code its own
// sense. 0 is success, or for a history request an answer with more to come.
inline constexpr int64_t kResultSuccess = 0;
// No such contact or group.
inline constexpr int64_t kResultNotFound = 2;
// The history has no more messages.
inline constexpr int64_t kResultHistoryEnd = 8;
// The group exists already, or the user is in it already.
inline constexpr int64_t kResultAlreadyExists = 11;
inline constexpr int64_t kResultContactExists = 12;
// The group wants its password; a private message is refused.
inline constexpr int64_t kResultAccessDenied = 13;
inline constexpr int64_t kResultGroupFull = 17;
inline constexpr int64_t kResultBanned = 18;
inline constexpr int64_t kResultTooManyGroups = 20;
inline constexpr int64_t kResultTooManyContactRequests = 22;

// The values of "connection.state"; no other is ever written.
namespace ConnectionState {
enum Value : int32_t {
    Offline = 0,
    // Opening the phone's data connection.
    DataConnection = 10,
    Connecting = 30,
    // The proxy tunnel is asked for.
    ProxyRequest = 35,
    // An account is being created over this connection.
    Registration = 38,
    // "LOGON" sent.
    LoggingIn = 40,
    // The profile's steps; the stored messages are asked for in the last.
    SyncTypes = 50,
    SyncContacts = 60,
    SyncStored = 70,
    Online = 100,
    // Waiting to connect again.
    Waiting = 130,
    // The session's resumption sent.
    Resuming = 140,
};
}

// What a request's callback is handed; valid during the call only.
struct RequestResult {
    // 0 success or an intermediate answer (more follow), 100 not online, else the server's code.
    int64_t code;
    // The server's text, or null for a code made by the plug-in.
    const char* text;
};
static_assert(sizeof(RequestResult) == 16 && offsetof(RequestResult, text) == 8);

typedef intptr_t (*RequestCallback)(void* userData, RequestResult* result);

// Settings of the account the plug-in signs in with; the program's sign-up writes them too.
// Text: the user name.
inline constexpr const char* kSettingUserName = "connection.user";
// Enciphered text: the password's digest the plug-in signs in with.
inline constexpr const char* kSettingPasswordDigest = "connection.epwd";
// Text: a password, or its digest, stored in the clear by an older version; the plug-in moves it
// into "connection.epwd" and empties it.
inline constexpr const char* kSettingPlainPassword = "connection.pass";
inline constexpr const char* kSettingPlainPasswordDigest = "connection.pswd";
// Integer, default 0: nonzero asks the server for bridged accounts' message history.
inline constexpr const char* kSettingEnableBridgeHistory = "Connection/EnableBridgeHistory";

// Named functions of the connection as a whole. Every parameter record must not be null; a null
// one is refused with 0. While the plug-in has no session, each answers "not online": 0, or its
// callback called with code 100.

// int32* out: the server clock's seconds ahead of the phone's -> 1.
inline constexpr const char* kFunctionRequestServerTimeDelta = "Connection/RequestServerTimeDelta";
// BridgeIdRecord* -> 1 with the bridge id written (0 for no bridge).
inline constexpr const char* kFunctionServiceHandleToBridgeId = "Connection/ServiceHandleToBridgeID";
// HistoryQuery* -> 1; every answer reaches its callback.
inline constexpr const char* kFunctionRequestMessageHistory = "Connection/RequestMessageHistory";
// PacketBytes*: a packet in wire form -> 1 sent, 0 not connected or failed.
inline constexpr const char* kFunctionSendPacket = "Connection/SendPacket";
// AvatarRequestRecord* -> 1; fetches the avatar unless avatars are hidden.
inline constexpr const char* kFunctionGetAvatar = "Connection/GetMorvantaAvatar";
// TileQuery* -> 1; the answer reaches its callback.
inline constexpr const char* kFunctionGetTile = "Connection/GetTile";

// Account creation, called on the user's own service (%p the primary service handle):
// RegistrationRecord* -> 1 started, 0 refused (not offline). The outcome reaches the record's
// procedure.
// On a bridgeable network's service type (%p the ServiceTypeHandle): BridgeRegistrationRecord*
// holding the type -> the low 32 bits of the registration id it writes into the record (the
// form follows in "Connection/BridgeRegister/Reply"), 0 for a type no longer offered.
inline constexpr const char* kServiceTypeRegister = "ServiceType/%p/Register";
// BridgeRegistrationRecord* with the registration id and the filled form -> 1; the procedure
// runs once the server takes the form, and the new bridge comes with the next profile.
inline constexpr const char* kServiceTypeRegisterFields = "ServiceType/%p/RegisterFields";
// BridgeRegistrationRecord* with the registration id -> 1; the procedure runs once it is taken.
inline constexpr const char* kServiceTypeRegisterCancel = "ServiceType/%p/RegisterCancel";
// BridgeRegistrationRecord* -> 1; fetches the form the user filled on the web and sends it as
// RegisterFields; the procedure then gets 1 (sent) or 0 (failed) in place of a record.
inline constexpr const char* kServiceTypeRegisterFacebook = "ServiceType/%p/RegisterFacebook";

// Named functions of a service: the pattern's %p is the service handle (ServiceFunctionName).
// uint64* contact id -> 1 sent, 0 not online.
inline constexpr const char* kServiceRequestProfile = "Service/%p/RequestProfile";
// IdentityRecord* -> 1 sent, 0 not online (kept and sent once online).
inline constexpr const char* kServiceSetIdentity = "Service/%p/SetIdentity";
// PacketBytes*: the picture -> 1 sent, 0 not online.
inline constexpr const char* kServiceSetAvatar = "Service/%p/SetAvatar";
// int32* presence -> 1 done, 0 refused.
inline constexpr const char* kServiceSetPresenceStatus = "Service/%p/SetPresenceStatus";
// none -> the user's own ContactHandle (a new reference the caller releases), or null.
inline constexpr const char* kServiceGetMyHandle = "Service/%p/GetMyHandle";
// ContactHandleQuery* -> 1.
inline constexpr const char* kServiceGetContactHandle = "Service/%p/GetContactHandle";
// BlockedList* -> 1.
inline constexpr const char* kServiceGetBlockedContacts = "Service/%p/GetBlockedContacts";
// The user's contacts and groups. Each answers 1; the answers reach a callback where the record
// has one, code 100 before the call returns when not online.
// BlockRecord* -> 1 sent, 0 not online.
inline constexpr const char* kServiceSetIgnore = "Service/%p/SetIgnore";
// ContactAnswerRecord*: accepts or refuses a contact request.
inline constexpr const char* kServiceAcceptContact = "Service/%p/AcceptContact";
// ContactHandle*: takes the contact off the contact list.
inline constexpr const char* kServiceDeleteContact = "Service/%p/DeleteContact";
// AdminRecord*: an administrator's action on a group member.
inline constexpr const char* kServiceAdminContact = "Service/%p/AdminContact";
// TextRequestRecord*: contact id (decimal) or user name, request message.
inline constexpr const char* kServiceAddContact = "Service/%p/AddContact";
// TextRequestRecord*: group name, password or null.
inline constexpr const char* kServiceGroupSubscribe = "Service/%p/GroupSubscribe";
// GroupHandle itself: leaves the group; its state is 1 until the answer.
inline constexpr const char* kServiceLeaveGroup = "Service/%p/LeaveGroup";
// TextRequestRecord*: group name, description or null.
inline constexpr const char* kServiceCreateGroup = "Service/%p/CreateGroup";
// Of a bridge's service only: not read -> 1; asks the server to delete the bridge.
inline constexpr const char* kServiceDelete = "Service/%p/Delete";
// Of a bridge's service only (%p the service handle): DataMapHandle of account fields -> 1.
// "Nickname", "Status" and their "Remove-" forms travel as they are; any other field sends the
// whole map enciphered.
inline constexpr const char* kServiceTypeUpdate = "ServiceType/%p/Update";

// The name of a service's named function.
inline std::string ServiceFunctionName(const char* pattern, ServiceHandle service)
{
    char name[96];
    std::snprintf(name, sizeof name, pattern, static_cast<void*>(service));
    return name;
}

// The user's own contact on the service; empty for a null service or one that names none.
inline OwnedContact OwnContactOf(ServiceHandle service)
{
    if (!service)
        return {};
    return OwnedContact(reinterpret_cast<ContactHandle>(
        QV_CallFunction(ServiceFunctionName(kServiceGetMyHandle, service).c_str(), nullptr)));
}

// The user's own contact on the primary service.
inline OwnedContact OwnPrimaryContact()
{
    const OwnedService primary(QV_GetPrimaryService());
    return OwnContactOf(primary.Get());
}

// Events the plug-in raises.
// Parameter: none; the session ended (every pending request has failed with 100).
inline constexpr const char* kEventSessionEnded = "Connection/SessionEnded";
// Parameter: int32[2]*: seconds and microseconds of a "RESPONSE"'s "Timestamp".
inline constexpr const char* kEventMessageSentTimestamp = "messages.sent.timestamp";
// Parameter: BridgeRegisterReply*, valid during the raise only.
inline constexpr const char* kEventBridgeRegisterReply = "Connection/BridgeRegister/Reply";
// Parameter: AutoTextParse*: a nickname or status about to be sent; a subscriber may expand it.
inline constexpr const char* kEventAutoTextParse = "autotext/parse";
// Parameter: none; the user blocked or unblocked someone.
inline constexpr const char* kEventBlockedChanged = "contacts.blocked.changed";
// Parameter: none; "supported_services" changed.
inline constexpr const char* kEventSupportedServicesChanged = "service/supportedlistchange";
// Parameter: the service; a bridge's service was made, dropped or came back.
inline constexpr const char* kEventServicesChanged = "services.changed";
// Parameter: none; the profile named a bridge on a network the server no longer offers.
inline constexpr const char* kEventServiceUnsupported = "service/unsupported";

// Variants the plug-in keeps.
// Integer: the captcha key of the account being created; 0 when none.
inline constexpr const char* kVariantCaptchaKey = "Registration/Captcha/Key";
// Text, written by the sign-up wizard: the user's answer to the captcha.
inline constexpr const char* kVariantCaptchaResponse = "Registration/Captcha/Response";
// Integer: where the connection sequence stands, a ConnectionState value.
inline constexpr const char* kVariantConnectionState = "connection.state";
// Pointer: the DataMapHandle of the network types bridges may carry (the plug-in's reference).
inline constexpr const char* kVariantSupportedServices = "supported_services";
// Pointer: the DataMapHandle of the profile's "BRIDGE" entries held until the network types are
// known (the plug-in's reference), else null.
inline constexpr const char* kVariantUnparsedBridges = "Bridges/UnparsedDataMap";
// Integer: 1 once the network types are known, so bridge entries are taken at once.
inline constexpr const char* kVariantBridgesReadyToParse = "Bridges/ReadyToParse";
// Integer: the low 32 bits of the user's own contact id.
inline constexpr const char* kVariantSubId = "Morvanta/Connection/Sub-Id";
// Integers: bytes of the packet being received so far, and its whole length.
inline constexpr const char* kVariantPacketProgressDone = "Connection/PacketProgress/Done";
inline constexpr const char* kVariantPacketProgressTotal = "Connection/PacketProgress/Total";

// The records.

// "Connection/ServiceHandleToBridgeID": the plug-in fills in the service's bridge id.
struct BridgeIdRecord {
    ServiceHandle service;
    int64_t bridgeId;
};
static_assert(sizeof(BridgeIdRecord) == 16 && offsetof(BridgeIdRecord, bridgeId) == 8);

// "Connection/SendPacket" and "Service/%p/SetAvatar": bytes to send.
struct PacketBytes {
    const void* bytes;
    uint32_t length;
};
static_assert(sizeof(PacketBytes) == 16 && offsetof(PacketBytes, length) == 8);

// "Connection/RequestMessageHistory".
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
static_assert(sizeof(HistoryQuery) == 48 && offsetof(HistoryQuery, seconds) == 20
              && offsetof(HistoryQuery, callback) == 32);

// "Connection/GetMorvantaAvatar": the contact's or group's id and the icon id stored.
struct AvatarRequestRecord {
    int64_t id;
    // Icon id of the avatar already stored, 0 when none.
    int32_t iconId;
    uint8_t isGroup;
    uint8_t reserved[3];
    // Size wanted, 0 for the server's default.
    int32_t size;
    int32_t reserved2;
};
static_assert(sizeof(AvatarRequestRecord) == 24 && offsetof(AvatarRequestRecord, size) == 16);

// "Connection/GetTile".
struct TileQuery {
    uint32_t size;
    int32_t x;
    int32_t y;
    int32_t zoom;
    char key[64];
    RequestCallback callback;
    void* userData;
};
static_assert(sizeof(TileQuery) == 96 && offsetof(TileQuery, callback) == 80);

// "Service/%p/SetIdentity": null texts leave that part unset, empty ones clear it.
struct IdentityRecord {
    const char* nickname;
    const char* statusMessage;
};
static_assert(sizeof(IdentityRecord) == 16);

// "Service/%p/GetContactHandle".
struct ContactHandleQuery {
    uint64_t id;
    // Read by the bridges only, in this order when the id is 0: the user name on the network
    // (the contact is made when unknown), else the contact's key (found only).
    const char* userName;
    const char* key;
    // Read by the user's own service only.
    uint8_t create;
    // Written when the contact is found or created; the caller presets null and releases it.
    ContactHandle contact;
};
static_assert(sizeof(ContactHandleQuery) == 40 && offsetof(ContactHandleQuery, userName) == 8
              && offsetof(ContactHandleQuery, key) == 16 && offsetof(ContactHandleQuery, contact) == 32);

// "Service/%p/GetBlockedContacts".
struct BlockedList {
    // Room for count ids, or null to learn the count.
    uint64_t* ids;
    // In: the room; out: the number of blocked contacts when it differs.
    uint32_t count;
};
static_assert(sizeof(BlockedList) == 16 && offsetof(BlockedList, count) == 8);

// "Service/%p/AcceptContact".
struct ContactAnswerRecord {
    uint64_t contactId;
    uint8_t accepted;
    uint8_t unused[7];
};
static_assert(sizeof(ContactAnswerRecord) == 16);

// The outcome of an account creation.
struct RegistrationResult {
    // One of the codes below. Every code but created and captcha wipes the stored credentials.
    int32_t code;
    const char* text;
    int32_t length;
};
static_assert(sizeof(RegistrationResult) == 24 && offsetof(RegistrationResult, length) == 16);

// The account is created; the session signs in with it.
inline constexpr int32_t kRegistrationCreated = 0;
// A captcha to answer; text: the picture.
inline constexpr int32_t kRegistrationCaptcha = 1;
inline constexpr int32_t kRegistrationWrongCaptcha = 2;
// The web request failed or no server could be reached.
inline constexpr int32_t kRegistrationUnreachable = 3;
// The service refused the account; text: its answer.
inline constexpr int32_t kRegistrationRefused = 4;

typedef void (*RegistrationProc)(void* context, const RegistrationResult* result);

// "ServiceType/%p/Register" of the user's own service; the wizard has written the chosen e-mail
// address and password into the primary service before it calls.
struct RegistrationRecord {
    uint32_t size;
    RegistrationProc procedure;
    void* context;
};
static_assert(sizeof(RegistrationRecord) == 24 && offsetof(RegistrationRecord, procedure) == 8);

// "Service/%p/SetIgnore".
struct BlockRecord {
    uint64_t contactId;
    // Bit 0 private messages, bit 1 group messages.
    int32_t kinds;
    // 1 unblocks, 0 blocks.
    uint8_t remove;
    uint8_t unused[3];
};
static_assert(sizeof(BlockRecord) == 16 && offsetof(BlockRecord, remove) == 12);

// Administrator actions on a group member: the member's value in the group afterwards.
inline constexpr int32_t kGroupActionAdmin = kMemberAdmin;
inline constexpr int32_t kGroupActionModerator = kMemberModerator;
inline constexpr int32_t kGroupActionBan = kMemberBanned;
inline constexpr int32_t kGroupActionSilence = kMemberSilenced;
inline constexpr int32_t kGroupActionKick = kMemberKicked;

// "Service/%p/AdminContact".
struct AdminRecord {
    ContactHandle member;
    GroupHandle group;
    int32_t action;
    int32_t reserved;
};
static_assert(sizeof(AdminRecord) == 24 && offsetof(AdminRecord, action) == 16);

// "Service/%p/AddContact", "Service/%p/GroupSubscribe", "Service/%p/CreateGroup".
struct TextRequestRecord {
    uint32_t size;
    const char* first;
    // May be null.
    const char* second;
    RequestCallback callback;
    void* userData;
};
static_assert(sizeof(TextRequestRecord) == 40 && offsetof(TextRequestRecord, first) == 8
              && offsetof(TextRequestRecord, callback) == 24);

// "autotext/parse": the raiser zero-fills result.
struct AutoTextParse {
    const char* text;
    char result[128];
};
static_assert(sizeof(AutoTextParse) == 136);

// Parameter: AutotextFields*: the raiser lists the autotext keys a text may hold; each subscriber
// adds its own description and key while there is room.
inline constexpr const char* kEventAutoTextFields = "autotext/fields";
inline constexpr int32_t kAutotextMostFields = 8;
// "autotext/fields": the raiser zero-fills it. A subscriber writes entry `count` of both arrays
// and then counts it; the texts are its own and live as long as it does.
struct AutotextFields {
    int32_t count;
    const char* description[kAutotextMostFields];
    const char* key[kAutotextMostFields];
};
static_assert(sizeof(AutotextFields) == 136 && offsetof(AutotextFields, description) == 8
              && offsetof(AutotextFields, key) == 72);

// The record of the registration functions of a bridgeable network's service type. The
// procedure's second argument is the record (a copy, valid during the call), or for
// "RegisterFacebook" the outcome 1 or 0 as a number.
typedef void (*BridgeRegistrationProc)(void* context, void* result);
struct BridgeRegistrationRecord {
    ServiceTypeHandle type;
    uint64_t registrationId;
    DataMapHandle form;
    BridgeRegistrationProc procedure;
    void* context;
};
static_assert(sizeof(BridgeRegistrationRecord) == 40 && offsetof(BridgeRegistrationRecord, form) == 16);

// "Connection/BridgeRegister/Reply".
struct BridgeRegisterReply {
    int64_t transactionId;
    // The packet's body followed by a zero byte.
    const char* body;
    int32_t length;
};
static_assert(sizeof(BridgeRegisterReply) == 24 && offsetof(BridgeRegisterReply, length) == 16);
