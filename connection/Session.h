// The plug-in's connection to the messaging service: drives the connection sequence, signs in,
// keeps the connection alive, publishes its progress in "connection.state" and dispatches
// received packets through its command table. It owns what the command handlers share: the
// contact directory, the blocked list, the unanswered contact requests and the history
// tracking. Made and owned by the plug-in's start, gone at its stop. UI thread only.
#pragma once

#include "AccountCreation.h"
#include "BlockedContacts.h"
#include "BridgeDirectory.h"
#include "ContactDirectory.h"
#include "FriendRequest.h"
#include "HistoryTracking.h"
#include "IncomingMessages.h"
#include "PacketConnection.h"
#include "RequestRegistry.h"
#include "TileManager.h"
#include "UrlRequestQueue.h"

#include <api/Api.h>
#include <net/UnattendedModeGuard.h>
#include <net/WakeupTimer.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

class ServerList;
class ServiceTypeRegistry;
class Session;

// Handles one received command; the result is handed back to the packet callback only.
typedef int (*CommandHandler)(Session& session, Packet& packet);

class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void OnSessionEnded() = 0;
};

class Session final : public SessionBase, public PacketConnection, public WakeupTimer {
public:
    using State = ConnectionState::Value;
    using enum ConnectionState::Value;

    // Signs in at once when credentials are stored and automatic sign-in is on.
    explicit Session(ServerList& servers);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Connect();
    void SetState(int32_t state);
    static int32_t CurrentState();

    // The command table: handlers of later features are added here.
    void SetCommandHandler(const std::string& command, CommandHandler handler);
    void RemoveCommandHandler(const std::string& command) { m_commands.erase(command); }
    // A packet as the reader frames it off the connection: inflated, counted and dispatched
    // through the command table. Also how in-process tests and fuzzing feed the session.
    void HandlePacket(Packet& packet) { OnPacket(packet); }

    // Sign-in.
    void SendLogon(const std::string& userName);
    void SendPlainAuth(const std::string& userName, const std::string& password, int32_t presence);
    void SendEncryptedAuth(const uint8_t* challenge, const uint8_t* nonce, const ServiceData& record);
    void SendResumeAuth(const std::string& resumeKey, const std::string& serverData);
    void SendBye();
    void SendPing(int32_t interval);
    void RequestStoredMessages(const std::string& fromPrivate, const std::string& fromGroup);
    // "CONTACT DETAIL" with the state (mask 0x8) and notify (0x400) of the record; returns its Mesg-Id.
    int32_t SendContactDetail(const ServiceData& record);

    void OnSessionEnded() override;
    // The phone's clock, which the device simulator may hold still.
    static PacketTime Now();

    // Profile synchronisation: the parts of a "SUB PROFILE" that other commands share. Bridge
    // id 0 stands for the user's own service.
    void ApplyContacts(int64_t bridgeId, const char* bytes, int32_t length);
    void ApplyContactEntry(int64_t bridgeId, uint64_t contactId, bool partial, const char* bytes, int32_t length);
    void ApplyGroupEntry(int64_t groupId, const char* bytes, int32_t length);
    void ApplySupportedServices(const char* bytes, int32_t length);
    void ApplyCustomNicknames(int64_t bridgeId);
    void RestoreGroupFlags();
    // Hands the entries of a "BRIDGE" map to the bridge manager.
    void HandBridgeEntries(DataMapHandle bridges);

    RequestRegistry& Requests() { return m_requests; }
    UrlRequestQueue& UrlQueue() { return m_urlQueue; }
    ServiceHandle PrimaryService() const { return m_primaryService.Get(); }
    uint32_t PacketsReceived() const { return m_packetsReceived; }
    void SetPacketsReceived(uint32_t count) { m_packetsReceived = count; }
    const std::string& ResumeKey() const { return m_resumeKey; }
    void SetWordSize(int32_t size) { m_wordSize = size; }
    bool SignUpMode() const { return m_signUpMode; }
    void SetSignUpMode(bool signUp) { m_signUpMode = signUp; }
    uint64_t SubId() const { return m_subId; }
    void SetSubId(uint64_t id) { m_subId = id; }
    void SetResumeKey(std::string key) { m_resumeKey = std::move(key); }
    PacketTime ServerTimeDelta() const { return m_serverTimeDelta; }
    void SetServerTimeDelta(PacketTime delta) { m_serverTimeDelta = delta; }
    bool WasOnline() const { return m_wasOnline; }
    void SetWasOnline(bool wasOnline) { m_wasOnline = wasOnline; }
    // Keys the session cipher with a 128-bit key, as the enciphered sign-in does.
    void KeyCipher(const uint8_t key[16]);
    // The resume key as the sign-in profile carries it: enciphered with the session cipher under
    // the 8-byte IV given.
    std::string DecipherResumeKey(std::string_view iv, std::string enciphered);
    // A fresh 8-byte IV from the system's random source, then the bytes enciphered with the
    // session cipher under it: how account fields travel to the server.
    std::string Encipher(const std::string& plain);

    ContactDirectory& Contacts() { return m_contacts; }
    const ContactDirectory& Contacts() const { return m_contacts; }
    BlockedContacts& Blocked() { return m_blocked; }
    const BlockedContacts& Blocked() const { return m_blocked; }
    FriendRequestList& UnansweredContactRequests() { return m_contactRequests; }
    HistoryTracking& History() { return m_history; }

    // The bridges known to the handlers; none until a directory is set.
    BridgeDirectory* Bridges() const { return m_bridges; }
    void SetBridges(BridgeDirectory* bridges) { m_bridges = bridges; }
    // The bridgeable networks the profile announces go there; null while there is no registry.
    void SetServiceTypes(ServiceTypeRegistry* types) { m_serviceTypes = types; }

    // Keep-alive deadlines: the server answered a ping; a message came in (the server is told
    // soon that it arrived, and power saving measures the next interval from it).
    void OnServerPing();
    void OnMessageReceived();

    // The messages whose pieces are still arriving.
    IncomingMessages& Incoming() { return m_incoming; }

    // The account creation that a connection in sign-up mode serves.
    AccountCreation& SignUp() { return m_accountCreation; }

    // The map tile cache, published in "core/location/maptilemanager" while the session lives.
    TileManager& Tiles() { return *m_tiles; }

private:
    // The contacts of a parsed map, and one listed contact (an entry of either form).
    void ApplyContacts(int64_t bridgeId, DataMapHandle contacts);
    void ApplyListedContact(int64_t bridgeId, bool partial, uint64_t id, std::string_view entry);
    void OnConnected() override;
    void OnClosed() override;
    void OnDataConnection(bool up) override;
    void OnPacket(Packet& packet) override;
    void OnBodyProgress(size_t received, size_t total) override;
    void OnTimer() override;

    void DispatchPacket(Packet& packet);
    bool HandleProxyAnswer(const Packet& packet);
    void ContinueAfterTunnel();
    void ResetSilenceDeadline();
    void MigrateCredentials();
    bool StoredCredentialsExist();
    void AutoSignIn();
    void InstallHandlers();
    void ReadPrimaryRecord(ServiceData& record) const;

    ServerList& m_servers;
    std::map<std::string, CommandHandler> m_commands;
    UnattendedModeGuard m_unattendedMode;
    bool m_pocketPC { false };
    bool m_signUpMode { false };
    AccountCreation m_accountCreation { *this };
    OwnedService m_primaryService { QV_GetPrimaryService() };
    int32_t m_wordSize { 0 };
    uint64_t m_subId { 0 };
    // Before the requests: a history request leaves it as it goes.
    HistoryTracking m_history;
    RequestRegistry m_requests { *this, &Session::CurrentState };
    PacketTime m_serverTimeDelta;
    bool m_wasOnline { false };
    IncomingMessages m_incoming;
    UrlRequestQueue m_urlQueue { *this };
    ContactDirectory m_contacts { m_primaryService.Get() };
    BlockedContacts m_blocked;
    FriendRequestList m_contactRequests { m_primaryService.Get() };
    BridgeDirectory* m_bridges { nullptr };
    ServiceTypeRegistry* m_serviceTypes { nullptr };
    uint32_t m_packetsReceived { 0 };
    std::string m_resumeKey;
    PacketTime m_resumeDeadline;
    Salsa20Context m_cipher {};
    bool m_earlyPing { false };
    PacketTime m_nextPing;
    PacketTime m_silenceDeadline;
    // As the clock gave it: every packet sets it, only a ping asks how long ago that was.
    FILETIME m_connectTime {};
    int32_t m_pingInterval { 30 };
    int32_t m_backoff { 0 };
    bool m_destroying { false };
    // Packets being handled, and whether the connection closed under a handler since the last
    // attempt began: the steps that handler goes on to announce belong to a connection now gone.
    int m_handling { 0 };
    bool m_closedUnderHandler { false };
    PacketTime m_reconnectTime;
    // Last: its requests' answers reach it until the session has failed them.
    std::unique_ptr<TileManager> m_tiles { std::make_unique<TileManager>() };
};
