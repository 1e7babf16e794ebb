#include "Session.h"

#include "KeepAlive.h"
#include "ProxyTunnel.h"
#include "ServerList.h"
#include "ServiceTypeRegistry.h"
#include "SessionCommands.h"

#include <api/IdentityTexts.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <language/Phrase.h>

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace {

PacketTime TimeOf(const FILETIME& utc)
{
    TimeOfDay time;
    TimeOfDayFromFileTime(time, utc);
    return { time.seconds, time.microseconds };
}

bool Before(const PacketTime& a, const PacketTime& b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.microseconds < b.microseconds);
}

bool IsSet(const PacketTime& time)
{
    return time.seconds > 0 || time.microseconds > 0;
}

// Inflated bodies are held to the same ceiling as received ones.
constexpr uLongf kMaxInflatedLength = PacketReader::kMaxBodyLength;

}

int32_t Session::CurrentState()
{
    return QV_GetVariantLong(kVariantConnectionState);
}

PacketTime Session::Now()
{
    TimeOfDay now;
    GetTimeOfDay(now);
    return { now.seconds, now.microseconds };
}

Session::Session(ServerList& servers)
    : m_servers(servers)
{
    GetCurrentFT(&m_connectTime);
    const PacketTime now = TimeOf(m_connectTime);
    m_resumeDeadline = now;
    m_nextPing = now;
    m_silenceDeadline = now;
    m_reconnectTime = now;
    InstallHandlers();
    char platform[32] = {};
    QV_GetPlatformName(platform);
    m_pocketPC = std::strcmp(platform, "PocketPC") == 0;
    QV_SetVariantPtr(kVariantMapTileManager, static_cast<TileManagerInterface*>(m_tiles.get()));
    MigrateCredentials();
    AutoSignIn();
}

Session::~Session()
{
    m_destroying = true;
    if (IsConnected()) {
        SendBye();
        WakeupTimer::Stop();
        Close();
    } else if (CurrentState() != Offline) {
        // Dialling, connecting or waiting to reconnect: the attempt ends here and the session
        // with it, as when connected, so the state is offline for the next start.
        WakeupTimer::Stop();
        Close();
    }
    WakeupTimer::Stop();
    // The variants hold the plug-in's references.
    for (const char* variant : { kVariantUnparsedBridges, kVariantSupportedServices }) {
        OwnedDataMap held(static_cast<DataMapHandle>(QV_GetVariantPtr(variant)));
        QV_SetVariantPtr(variant, nullptr);
    }
    // The user's own contacts came from this session: no group keeps them once it is gone.
    QV_PruneContacts(1, PrimaryService(), 0, 0);
    m_urlQueue.FailAll();
    m_unattendedMode.Release();
    QV_SetVariantPtr(kVariantMapTileManager, nullptr);
}

void Session::SetCommandHandler(const std::string& command, CommandHandler handler)
{
    m_commands[command] = handler;
}

void Session::ReadPrimaryRecord(ServiceData& record) const
{
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    QV_GetServiceData(PrimaryService(), &record);
}

bool Session::StoredCredentialsExist()
{
    char user[128] = {};
    QV_GetSettingString(kSettingUserName, "", user, sizeof user);
    if (!user[0])
        return false;
    char text[128] = {};
    QV_GetSettingString(kSettingPlainPassword, "", text, sizeof text);
    if (text[0])
        return true;
    QV_GetSettingString(kSettingPlainPasswordDigest, "", text, sizeof text);
    if (text[0])
        return true;
    QV_GetEncryptedSettingString(kSettingPasswordDigest, "", text, sizeof text);
    return text[0] != 0;
}

void Session::MigrateCredentials()
{
    if (!StoredCredentialsExist())
        return;
    char user[128] = {};
    QV_GetSettingString(kSettingUserName, "", user, sizeof user);
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskUserName;
    record.userName = user;
    char password[128] = {};
    QV_GetSettingString(kSettingPlainPassword, "", password, sizeof password);
    if (password[0]) {
        record.mask |= kServiceMaskPassword;
        record.password = password;
        QV_SetServiceData(PrimaryService(), &record);
        QV_SetEncryptedSettingString(kSettingPasswordDigest, record.passwordDigest);
        QV_SetSettingString(kSettingPlainPassword, "");
        return;
    }
    char digest[33] = {};
    QV_GetSettingString(kSettingPlainPasswordDigest, "", digest, sizeof digest);
    if (digest[0]) {
        // Stored enciphered before the old copy goes, so an interruption loses nothing.
        QV_SetEncryptedSettingString(kSettingPasswordDigest, digest);
        QV_SetSettingString(kSettingPlainPasswordDigest, "");
    } else
        QV_GetEncryptedSettingString(kSettingPasswordDigest, "", digest, sizeof digest);
    record.mask |= kServiceMaskPasswordDigest;
    std::memcpy(record.passwordDigest, digest, sizeof digest);
    QV_SetServiceData(PrimaryService(), &record);
}

void Session::AutoSignIn()
{
    if (!StoredCredentialsExist())
        return;
    if (QV_GetSettingLong("Connection/AutoSignIn", 1) == 0) {
        const WCHAR* commandLine = GetCommandLineW();
        if (!commandLine || WideToUtf8(commandLine).find("/hidden") == std::string::npos)
            return;
    }
    if (CurrentState() != Offline)
        return;
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskAutoConnect;
    record.autoConnect = 1;
    QV_SetServiceData(PrimaryService(), &record);
    Connect();
}

void Session::SetState(int32_t state)
{
    // Only a close or a new attempt speaks for a connection that a handler's close ended.
    if (m_closedUnderHandler && state != Offline && state != Waiting)
        return;
    const int32_t previous = CurrentState();
    QV_SetVariantLong(kVariantConnectionState, state);
    if (state == Online) {
        const IdentityTexts outlines = IdentityTexts::OutlinesOf(PrimaryService());
        if (!outlines.Empty()) {
            IdentityRecord identity = outlines.Record();
            QV_CallFunction(ServiceFunctionName(kServiceSetIdentity, PrimaryService()).c_str(), &identity);
        }
    }
    if (m_pocketPC) {
        if (state != Offline) {
            m_unattendedMode.Hold();
            SystemIdleTimerReset();
        } else
            m_unattendedMode.Release();
    }
    // The server has just signed the session in: what waited for it goes now, in order.
    if (!RequestRegistry::ServerTakesRequests(previous) && RequestRegistry::ServerTakesRequests(state))
        m_requests.WriteHeld();
}

void Session::Connect()
{
    m_closedUnderHandler = false;
    int32_t state = CurrentState();
    if ((state == Offline || state == Waiting) && QV_GetSettingLong("Connection/NoAutoDial", 0) == 0) {
        SetState(DataConnection);
        JoinWorker();
        StartDataConnection();
        return;
    }
    SetState(Connecting);
    if (QV_GetSettingLong("Connection/Proxy/Type", 0) != 0) {
        char host[128] = {};
        QV_GetSettingString("Connection/Proxy/Host", "", host, sizeof host);
        TcpSocket::Connect(host, QV_GetSettingLong("Connection/Proxy/Port", 0));
        return;
    }
    const ServerEntry& entry = m_servers.CurrentEntry();
    TcpSocket::Connect(entry.host, entry.port);
}

void Session::OnDataConnection(bool)
{
    if (CurrentState() == DataConnection)
        Connect();
}

void Session::ResetSilenceDeadline()
{
    m_silenceDeadline = AddSecondsToTime(Now(), m_pingInterval + 30);
}

void Session::OnConnected()
{
    PacketConnection::OnConnected();
    m_backoff = 0;
    GetCurrentFT(&m_connectTime);
    m_nextPing = {};
    ResetSilenceDeadline();
    m_earlyPing = false;
    WakeupTimer::Start(static_cast<uint32_t>(m_pingInterval) * 1000);
    int32_t proxyType = QV_GetSettingLong("Connection/Proxy/Type", 0);
    if (proxyType != 0) {
        SetState(ProxyRequest);
        const ServerEntry& entry = m_servers.CurrentEntry();
        SendProxyConnect(*this, proxyType, entry.host + ":" + std::to_string(entry.port));
        return;
    }
    ContinueAfterTunnel();
}

void Session::ContinueAfterTunnel()
{
    ServiceData record;
    ReadPrimaryRecord(record);
    if (m_signUpMode) {
        SetState(Registration);
        m_accountCreation.Start();
        return;
    }
    SendLogon(record.userName ? record.userName : "");
}

bool Session::HandleProxyAnswer(const Packet& packet)
{
    char version[128] = {};
    char word[128] = {};
    int status = 0;
    if (std::sscanf(packet.Command().c_str(), "HTTP/%127s %d %127s", version, &status, word) != 3)
        return false;
    if (status == 200) {
        ContinueAfterTunnel();
        return true;
    }
    const std::string& line = packet.Command();
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskStatusText | kServiceMaskStatusCode | kServiceMaskAutoConnect;
    record.statusText = line.c_str();
    record.statusCode = ClassifyLogonFailure(line);
    record.autoConnect = 0;
    QV_SetServiceData(PrimaryService(), &record);
    std::string text = std::string(QV_GetPhrase("proxy rejected connection")) + "\n\n" + line;
    MessageBoxW(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), Utf8ToWide(text.c_str()).c_str(),
                Phrase("login failed").c_str(), MB_ICONSTOP);
    return true;
}

void Session::OnPacket(Packet& packet)
{
    ++m_handling;
    DispatchPacket(packet);
    if (--m_handling == 0)
        m_closedUnderHandler = false;
}

void Session::DispatchPacket(Packet& packet)
{
    int32_t state = CurrentState();
    if (packet.GetHeaderInt("Compression") == 1) {
        int32_t inflated = packet.GetHeaderInt("os");
        // A missing, absurd or undecodable size drops the packet: its content is not defined.
        if (inflated <= 0 || static_cast<uLongf>(inflated) > kMaxInflatedLength)
            return;
        std::string body(static_cast<size_t>(inflated), '\0');
        uLongf length = static_cast<uLongf>(inflated);
        if (uncompress(reinterpret_cast<Bytef*>(body.data()), &length,
                       reinterpret_cast<const Bytef*>(packet.Body().data()), packet.Body().size()) != Z_OK)
            return;
        body.resize(length);
        packet.SetBody(std::move(body));
    }
    if (state == ProxyRequest && HandleProxyAnswer(packet))
        return;
    ++m_packetsReceived;
    // Any packet shows the connection alive, but only the server's "P" schedules the next ping:
    // forgetting a scheduled ping here would leave a quiet, healthy connection to the silence check.
    ResetSilenceDeadline();
    auto handler = m_commands.find(packet.Command());
    if (handler == m_commands.end()) {
        if (!m_earlyPing)
            WakeupTimer::Start(static_cast<uint32_t>(m_pingInterval + 30) * 1000);
        return;
    }
    bool busy = packet.Body().size() > 32768;
    HCURSOR previous = busy ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr;
    handler->second(*this, packet);
    if (busy)
        SetCursor(previous);
}

void Session::OnBodyProgress(size_t received, size_t total)
{
    ResetSilenceDeadline();
    QV_SetVariantLong(kVariantPacketProgressDone, static_cast<int32_t>(received));
    QV_SetVariantLong(kVariantPacketProgressTotal, static_cast<int32_t>(total));
}

void Session::OnServerPing()
{
    m_nextPing = AddSecondsToTime(Now(), m_pingInterval);
    WakeupTimer::Start(static_cast<uint32_t>(m_pingInterval) * 1000);
}

void Session::OnMessageReceived()
{
    GetCurrentFT(&m_connectTime);
    // A burst of messages does not push the ping back: it goes 5 s after the first.
    if (!m_earlyPing)
        WakeupTimer::Start(5000);
    m_earlyPing = true;
}

void Session::OnClosed()
{
    int32_t previous = CurrentState();
    if (m_handling > 0)
        m_closedUnderHandler = true;
    PacketConnection::OnClosed();
    SetState(Offline);
    WakeupTimer::Stop();
    // Closing because the plug-in stops: no reconnect, and the session ends with it.
    if (m_destroying) {
        OnSessionEnded();
        return;
    }
    if (m_signUpMode && previous != Registration) {
        // No server took the connection: the next one is tried, and once every one has been,
        // the account creation fails.
        if (m_servers.Next())
            m_accountCreation.Finish(3);
        else
            Connect();
        return;
    }
    ServiceData record;
    ReadPrimaryRecord(record);
    if (record.autoConnect != 0 && !m_signUpMode) {
        SetState(Waiting);
        m_backoff = keepalive::NextReconnectBackoff(m_backoff, QV_GetSettingLong(kSettingPowerSave, 1) != 0);
        if (m_resumeKey.empty())
            m_servers.Next();
        m_reconnectTime = AddSecondsToTime(Now(), m_backoff);
        WakeupTimer::Start(static_cast<uint32_t>(m_backoff) * 1000);
        if (record.state != 0) {
            m_wasOnline = true;
            if (previous == Online)
                m_resumeDeadline = AddSecondsToTime(Now(), 300);
        }
    } else
        m_wasOnline = false;
    bool resumable = record.autoConnect != 0 && !m_resumeKey.empty() && !Before(m_resumeDeadline, Now());
    if (!resumable)
        OnSessionEnded();
}

void Session::OnSessionEnded()
{
    QV_EventRaise(kEventSessionEnded, nullptr);
    m_pingInterval = 30;
    ServiceData service {};
    service.size = sizeof service;
    service.mask = kServiceMaskState;
    service.state = 0;
    QV_SetServiceData(PrimaryService(), &service);
    m_contacts.MarkAllOffline();
    int64_t id = 0;
    if (QV_EnumGroupsBegin(&id)) {
        for (bool more = true; more;) {
            if (OwnedGroup group { QV_GetGroup(id, 1) }) {
                GroupData record {};
                record.size = sizeof record;
                record.mask = kGroupMaskState;
                record.state = 100;
                QV_SetGroupData(group.Get(), &record);
            }
            id = QV_EnumGroupsNext(id);
            more = id != 0;
        }
    }
    m_incoming.FailAll();
    m_requests.FailAll();
    m_contactRequests.Clear();
    m_resumeKey.clear();
    m_packetsReceived = 0;
    QV_SetVariantLong(kVariantBridgesReadyToParse, 0);
    if (m_serviceTypes)
        m_serviceTypes->Clear();
}

void Session::OnTimer()
{
    PacketTime now = Now();
    if (!IsConnected()) {
        if (CurrentState() == Waiting && !Before(now, m_reconnectTime)) {
            WakeupTimer::Stop();
            Connect();
        } else if (CurrentState() != Waiting)
            WakeupTimer::Stop();
        return;
    }
    bool pingDue = (IsSet(m_nextPing) && !Before(now, m_nextPing)) || m_earlyPing;
    if (pingDue) {
        bool powerSave = QV_GetSettingLong(kSettingPowerSave, 1) > 0;
        if (powerSave)
            m_pingInterval = keepalive::PowerSaveInterval(now.seconds - TimeOf(m_connectTime).seconds,
                                                          QV_GetSettingLong("Core/Ping/DefaultInterval", 30),
                                                          QV_GetSettingLong("Core/Ping/MaxInterval", 300));
        m_nextPing = {};
        m_silenceDeadline = AddSecondsToTime(now, m_pingInterval + 30);
        WakeupTimer::Start(static_cast<uint32_t>(m_pingInterval + 30) * 1000);
        m_earlyPing = false;
        SendPing(powerSave ? m_pingInterval : 0);
    } else if (IsSet(m_nextPing))
        WakeupTimer::Start(static_cast<uint32_t>(m_nextPing.seconds - now.seconds + 1) * 1000);
    if (IsSet(m_silenceDeadline) && !Before(now, m_silenceDeadline)) {
        WakeupTimer::Stop();
        Close();
        return;
    }
    if (m_unattendedMode.Held() && m_pocketPC)
        SystemIdleTimerReset();
}

int32_t Session::SendContactDetail(const ServiceData& record)
{
    Packet packet("CONTACT DETAIL");
    if (record.mask & kServiceMaskState)
        packet.SetHeaderInt("Online-Status", record.state);
    if (record.mask & kServiceMaskNotify)
        packet.SetHeader("notify", record.notify ? "1" : "0");
    return SendWithNewMesgId(packet);
}

void Session::KeyCipher(const uint8_t key[16])
{
    QV_SALSA20_KeySetup(&m_cipher, key, 128, 64);
}

std::string Session::DecipherResumeKey(std::string_view iv, std::string enciphered)
{
    QV_SALSA20_IVSetup(&m_cipher, reinterpret_cast<const uint8_t*>(iv.data()));
    QV_SALSA20_DecryptBytes(&m_cipher, reinterpret_cast<const uint8_t*>(enciphered.data()),
                            reinterpret_cast<uint8_t*>(enciphered.data()), static_cast<uint32_t>(enciphered.size()));
    return enciphered;
}

std::string Session::Encipher(const std::string& plain)
{
    std::random_device random;
    std::string out(8, '\0');
    for (size_t i = 0; i < 8; i += 4) {
        const uint32_t word = random();
        std::memcpy(out.data() + i, &word, 4);
    }
    QV_SALSA20_IVSetup(&m_cipher, reinterpret_cast<const uint8_t*>(out.data()));
    out += plain;
    QV_SALSA20_EncryptBytes(&m_cipher, reinterpret_cast<const uint8_t*>(out.data()) + 8,
                            reinterpret_cast<uint8_t*>(out.data()) + 8, static_cast<uint32_t>(plain.size()));
    return out;
}

void Session::SendBye()
{
    Packet packet("BYE");
    packet.SetHeaderUInt64("PS", m_packetsReceived);
    Send(packet);
}

void Session::SendPing(int32_t interval)
{
    Packet packet("P");
    packet.SetHeaderUInt64("PS", m_packetsReceived);
    if (interval != 0)
        packet.SetHeaderInt("I", interval);
    Send(packet);
}

void Session::RequestStoredMessages(const std::string& fromPrivate, const std::string& fromGroup)
{
    Packet packet("MESG STORED");
    packet.SetHeaderInt("Count", 0);
    packet.SetHeader("Include-self", "0");
    if (!fromPrivate.empty())
        packet.SetHeader("From-Private", fromPrivate);
    if (!fromGroup.empty())
        packet.SetHeader("From-Group", fromGroup);
    m_requests.Send(std::make_shared<StoredMessagesRequest>(packet, *this));
}
