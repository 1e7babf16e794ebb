#include "SessionCommands.h"

#include "GroupCommands.h"
#include "InboundCommands.h"
#include "MessageCommands.h"
#include "ProfileCommands.h"
#include "Session.h"

#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <cstring>
#include <random>

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The 16 bytes of a digest written as 32 hexadecimal digits of either case.
bool DigestBytes(const char* hex, uint8_t out[16])
{
    auto value = [](char c) { return HexDigitValue(static_cast<unsigned char>(c)); };
    for (int i = 0; i < 16; ++i) {
        int high = value(hex[2 * i]);
        int low = high < 0 ? -1 : value(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

void Md5Of(const uint8_t* first, size_t firstLength, const uint8_t* second, size_t secondLength, uint8_t out[16])
{
    MD5Context context;
    QV_MD5_Starts(&context);
    QV_MD5_Update(&context, first, static_cast<int32_t>(firstLength));
    QV_MD5_Update(&context, second, static_cast<int32_t>(secondLength));
    QV_MD5_Finish(&context, out);
}

int OnPing(Session& session, Packet&)
{
    session.OnServerPing();
    return 1;
}

int OnAuth(Session& session, Packet& packet)
{
    if (!session.ResumeKey().empty()) {
        if (!packet.HasHeader("Encryption-Type")) {
            session.SetPacketsReceived(session.PacketsReceived() - 1);
            session.SendResumeAuth(session.ResumeKey(), packet.Body());
            session.SetState(Session::Resuming);
            return 1;
        }
        session.OnSessionEnded();
        session.SetPacketsReceived(1);
    }
    session.SetWordSize(packet.GetHeaderInt("Word-Size"));
    ServiceData record = ServiceDataOf(session.PrimaryService());
    if (packet.GetHeaderInt("Encryption-Type") == 1) {
        // A challenge too short to hold challenge and nonce is left unanswered; the silence
        // check then ends the attempt.
        if (packet.Body().size() < 24)
            return 0;
        const auto* body = reinterpret_cast<const uint8_t*>(packet.Body().data());
        session.SendEncryptedAuth(body, body + 16, record);
        return 1;
    }
    session.SendPlainAuth(record.userName ? record.userName : "", record.password ? record.password : "",
                          record.autoConnect);
    return 1;
}

const char* PhraseForCode(int32_t code)
{
    switch (code) {
    case 1: return "ghosted";
    case 2: return "disconnected";
    case 3: return "gateway disconnected";
    case 4: return "throttled";
    case 5: return "unable to connect";
    case 6: return "login incorrect";
    default: return nullptr;
    }
}

int OnLogonFailed(Session& session, Packet& packet)
{
    std::string reason = packet.GetHeader("reason");
    int32_t retry = packet.GetHeaderInt("retry");
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskStatusText | kServiceMaskStatusCode;
    record.statusText = reason.c_str();
    record.statusCode = ClassifyLogonFailure(reason);
    if (retry == 0) {
        record.mask |= kServiceMaskAutoConnect;
        record.autoConnect = 0;
    }
    QV_SetServiceData(session.PrimaryService(), &record);
    if (retry != 0)
        return 1;
    std::string text = QV_GetPhrase("login failed (prompt)");
    if (!reason.empty()) {
        const char* phrase = PhraseForCode(record.statusCode);
        text += "\n\n";
        text += QV_GetPhrase("reason given");
        text += "\n";
        text += phrase ? QV_GetPhrase(phrase) : reason;
    }
    MessageBoxW(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), Utf8ToWide(text.c_str()).c_str(),
                Phrase("login failed").c_str(), MB_ICONSTOP);
    return 1;
}

int OnGhosted(Session& session, Packet&)
{
    ServiceData record {};
    record.size = sizeof record;
    record.mask = kServiceMaskStatusCode | kServiceMaskAutoConnect;
    record.statusCode = 1;
    record.autoConnect = 0;
    QV_SetServiceData(session.PrimaryService(), &record);
    return 1;
}

}

int32_t ClassifyBridgeReason(const std::string& text)
{
    if (text == "You have signed on from another location.")
        return 1;
    if (text == "Unable to read socket" || Contains(text, "Lost connection with server:"))
        return 2;
    if (text == "Disconnected.")
        return 3;
    if (Contains(text, "Unable to connect") || Contains(text, "Connection error from Notification server:")
        || Contains(text, "Could not connect to authentication server:")
        || Contains(text, "Could not establish a connection with the server:"))
        return 5;
    if (Contains(text, "connecting and disconnecting too frequently"))
        return 4;
    if (Contains(text, "Unable to authenticate:") || text == "Windows Live ID: Authentication Failure"
        || Contains(text, "Incorrect username or password."))
        return 6;
    return 0;
}

int32_t ClassifyLogonFailure(const std::string& text)
{
    if (int32_t code = ClassifyBridgeReason(text))
        return code;
    if (Contains(text, "Login incorrect"))
        return 6;
    if (Contains(text, "Logon temporarily suspended"))
        return 4;
    if (Contains(text, "Unable to resume session"))
        return 7;
    return 0;
}

bool StoredMessagesRequest::OnResult(int64_t code, const char*)
{
    if (code == 0)
        return false;
    if (Session::CurrentState() == Session::SyncStored)
        m_session.SetState(Session::Online);
    return true;
}

void InstallSessionCommands(Session& session)
{
    session.SetCommandHandler("P", &OnPing);
    session.SetCommandHandler("AUTH", &OnAuth);
    session.SetCommandHandler("LOGON FAILED", &OnLogonFailed);
    session.SetCommandHandler("GHOSTED", &OnGhosted);
    InstallProfileCommands(session);
}

void Session::InstallHandlers()
{
    InstallSessionCommands(*this);
    InstallInboundCommands(*this);
    InstallMessageCommands(*this);
    InstallGroupCommands(*this);
}

void Session::SendLogon(const std::string& userName)
{
    SetState(LoggingIn);
    Packet packet("LOGON");
    packet.SetHeader("Protocol-Version", "2.0");
    char platform[32] = {};
    QV_GetPlatformName(platform);
    packet.SetHeader("App-Type", platform);
    char version[64] = {};
    if (QV_GetVersionNumber(version))
        packet.SetHeader("Client-Version", version);
    packet.SetHeader("App-Identifier", "68797");
    char device[64] = {};
    if (QV_GetUniqueDeviceID(device, sizeof device))
        packet.SetHeaderRaw("Client-ID", device);
    packet.SetHeader("Name", userName);
    char operatorName[32] = {};
    packet.SetHeaderRaw("Operator", QV_GetOperatorName(operatorName, sizeof operatorName) ? operatorName : "PC_CLIENT");
    if (m_subId != 0 && !m_resumeKey.empty())
        packet.SetHeaderUInt64("Sub-Id", m_subId);
    int32_t capabilities = 0x407;
    if (QV_GetSettingLong(kSettingEnableBridgeHistory, 0))
        capabilities += 0x80;
    if (QV_GetSettingLong("Connection/EnableSpamFilter", 0))
        capabilities += 0x08;
    if (QV_GetSettingLong("Connection/EnablePrimarySpamFilter", 0))
        capabilities += 0x1000;
    packet.SetHeaderInt("Capabilities", capabilities);
    Send(packet);
}

static void SetAuthHeaders(Packet& packet, int32_t encryptionType, int32_t presence)
{
    packet.SetHeaderInt("Encryption-Type", encryptionType);
    packet.SetHeaderInt("Online-Status", presence);
}

void Session::SendPlainAuth(const std::string& userName, const std::string& password, int32_t presence)
{
    Packet packet("AUTH");
    SetAuthHeaders(packet, 0, presence);
    packet.SetHeader("Name", userName);
    packet.SetBody(password);
    Send(packet);
}

void Session::SendEncryptedAuth(const uint8_t* challenge, const uint8_t* nonce, const ServiceData& record)
{
    uint8_t digest[16] = {};
    DigestBytes(record.passwordDigest, digest);
    uint8_t key[16];
    Md5Of(digest, sizeof digest, nonce, 8, key);
    KeyCipher(key);
    QV_SALSA20_IVSetup(&m_cipher, nonce);
    // The client's share of the session key comes from the system's random source.
    uint8_t block[32];
    std::memcpy(block, challenge, 16);
    std::random_device random;
    for (int i = 0; i < 16; i += 4) {
        uint32_t word = random();
        std::memcpy(block + 16 + i, &word, 4);
    }
    uint8_t clientShare[16];
    std::memcpy(clientShare, block + 16, 16);
    QV_SALSA20_EncryptBytes(&m_cipher, block, block, sizeof block);
    Md5Of(digest, sizeof digest, clientShare, sizeof clientShare, key);
    KeyCipher(key);
    Packet packet("AUTH");
    SetAuthHeaders(packet, 1, record.autoConnect);
    packet.SetBody(std::string(reinterpret_cast<const char*>(block), sizeof block));
    Send(packet);
}

void Session::SendResumeAuth(const std::string& resumeKey, const std::string& serverData)
{
    std::string key = resumeKey.substr(0, resumeKey.find('\0'));
    std::string data = serverData.substr(0, serverData.find('\0'));
    uint8_t answer[16];
    Md5Of(reinterpret_cast<const uint8_t*>(key.data()), key.size(), reinterpret_cast<const uint8_t*>(data.data()),
          data.size(), answer);
    Packet packet("AUTH");
    packet.SetHeaderUInt64("PS", m_packetsReceived);
    packet.SetBody(std::string(reinterpret_cast<const char*>(answer), sizeof answer));
    Send(packet);
}
