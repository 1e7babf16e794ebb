// The plug-in's one connection to the messaging service: drives the connection sequence,
// publishes its progress in "connection.state", dispatches received packets through its
// command table and keeps what the command handlers share. UI thread only.
#pragma once

#include "BridgeDirectory.h"
#include "IncomingMessages.h"
#include "PacketConnection.h"
#include "RequestRegistry.h"
#include "UnattendedModeGuard.h"
#include "UrlRequestQueue.h"
#include "WakeupTimer.h"

#include <api/Api.h>

#include <map>
#include <set>
#include <string>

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
    enum State : int32_t {
        Offline = 0,
        DataConnection = 10,
        Connecting = 30,
        ProxyRequest = 35,
        Registration = 38,
        LoggingIn = 40,
        SyncTypes = 50,
        SyncContacts = 60,
        SyncStored = 70,
        Online = 100,
        Waiting = 130,
        Resuming = 140,
    };

    static Session& Instance();
    static bool Exists();
    static void Destroy();

    void Connect();
    void SetState(int32_t state);
    static int32_t CurrentState();

    // The command table: handlers of later features are added here.
    void SetCommandHandler(const std::string& command, CommandHandler handler);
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

    // A new reference to the contact of that id, created when unknown.
    ContactHandle ContactForId(uint64_t id);
    // A new reference to the contact of that id, null when the session does not know it.
    ContactHandle FindContact(uint64_t id) const;
    void OnSessionEnded() override;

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
    ServiceHandle PrimaryService() const { return m_primaryService; }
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
    // Contact requests not answered yet: the asking contact's id and the text sent with it.
    std::map<uint64_t, std::string>& PendingContactRequests() { return m_pendingContactRequests; }
    bool WasOnline() const { return m_wasOnline; }
    void SetWasOnline(bool wasOnline) { m_wasOnline = wasOnline; }
    Salsa20Context& Cipher() { return m_cipher; }
    const std::set<uint64_t>& BlockedIds() const { return m_blocked; }
    std::set<uint64_t>& BlockedIds() { return m_blocked; }

    // History answers: which private conversation the last query asked for, and the query still
    // receiving answers (null when none).
    uint64_t HistorySourceId() const { return m_historySourceId; }
    void SetHistorySourceId(uint64_t id) { m_historySourceId = id; }
    const Request* CurrentHistoryRequest() const { return m_currentHistoryRequest; }
    void SetCurrentHistoryRequest(const Request* request) { m_currentHistoryRequest = request; }

    // The bridges known to the handlers; none until a directory is set.
    BridgeDirectory* Bridges() const { return m_bridges; }
    void SetBridges(BridgeDirectory* bridges) { m_bridges = bridges; }

    // Keep-alive deadlines: the server answered a ping; a message came in (the server is told
    // soon that it arrived, and power saving measures the next interval from it).
    void OnServerPing();
    void OnMessageReceived();

    // The messages whose pieces are still arriving.
    IncomingMessages& Incoming() { return m_incoming; }

private:
    Session();
    ~Session() override;

    void OnConnected() override;
    void OnClosed() override;
    void OnDataConnection(bool up) override;
    void OnPacket(Packet& packet) override;
    void OnBodyProgress(size_t received, size_t total) override;
    void OnTimer() override;

    bool HandleProxyAnswer(const Packet& packet);
    void ContinueAfterTunnel();
    void ResetSilenceDeadline();
    void MigrateCredentials();
    bool StoredCredentialsExist();
    void AutoSignIn();
    void InstallHandlers();
    void ReadPrimaryRecord(ServiceData& record) const;
    static PacketTime Now();

    std::map<std::string, CommandHandler> m_commands;
    UnattendedModeGuard m_unattendedMode;
    bool m_pocketPC { false };
    bool m_signUpMode { false };
    ServiceHandle m_primaryService { nullptr };
    int32_t m_wordSize { 0 };
    uint64_t m_subId { 0 };
    RequestRegistry m_requests { *this, &Session::CurrentState };
    PacketTime m_serverTimeDelta;
    bool m_wasOnline { false };
    IncomingMessages m_incoming;
    uint64_t m_historySourceId { 0 };
    UrlRequestQueue m_urlQueue { *this };
    std::map<uint64_t, ContactHandle> m_contacts;
    std::set<uint64_t> m_blocked;
    const Request* m_currentHistoryRequest { nullptr };
    BridgeDirectory* m_bridges { nullptr };
    std::map<uint64_t, std::string> m_pendingContactRequests;
    ServiceHandle m_ownService { nullptr };
    uint32_t m_packetsReceived { 0 };
    std::string m_resumeKey;
    PacketTime m_resumeDeadline;
    Salsa20Context m_cipher {};
    bool m_earlyPing { false };
    PacketTime m_nextPing;
    PacketTime m_silenceDeadline;
    PacketTime m_connectTime;
    int32_t m_pingInterval { 30 };
    int32_t m_backoff { 0 };
    bool m_destroying { false };
    PacketTime m_reconnectTime;
};
