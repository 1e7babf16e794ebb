#include "UpdateSession.h"

#include "UpdateOverviewItem.h"
#include "UpdatePackageHeader.h"
#include "UpdatePlugin.h"

#include <api/Api.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>
#include <language/ProgramFolder.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char* kRequestLine = "POST /u2.php HTTP/1.0";
constexpr const char* kBuildVersion = "31";
constexpr const char* kApplicationId = "00502";
constexpr const char* kDefaultHost = "updates.morvanta.com";
constexpr int32_t kDefaultPort = 80;
constexpr uint32_t kBetaPrivilege = 0x800;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenProgramFile(const char* name, const char* mode)
{
    return File(fopen(ProgramFilePath(name).c_str(), mode));
}

// The file's whole length, or -1 when it cannot be measured.
long FileLength(FILE* file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    return length;
}

void DeleteProgramFile(const char* name)
{
    DeleteFileW(Utf8ToWide(ProgramFilePath(name).c_str()).c_str());
}

std::string Element(const char* name, const std::string& value)
{
    return std::string("<") + name + ">" + value + "</" + name + ">";
}

// The session tells the row, when there is one; it never makes one (it also runs while the
// plug-in stops).
void ShowProgress(const char* title, const char* text)
{
    const std::string translatedTitle = QV_GetPhrase(title);
    if (UpdateOverviewItem* item = ExistingUpdateOverviewItem())
        item->Show(translatedTitle.c_str(), text);
}

void RemoveRow()
{
    if (UpdateOverviewItem* item = ExistingUpdateOverviewItem())
        item->Remove();
}

void ShowStep(const char* textKey)
{
    const std::string text = QV_GetPhrase(textKey);
    ShowProgress("automatic updates", text.c_str());
}

}

std::string ProgramFilePath(const char* name)
{
    return WideToUtf8(GetProgramFolder()) + name;
}

UpdateSession::UpdateSession(Owner& owner, bool wantFile)
    : m_owner(owner)
    , m_wantFile(wantFile)
{
    Connect();
}

UpdateSession::~UpdateSession()
{
    SavePartial();
    // Closed here, while this class's part still answers the close.
    if (IsConnected())
        Close();
}

void UpdateSession::Connect()
{
    m_state = kWaiting;
    ShowStep("connecting");
    char host[128] = {};
    QV_GetSettingString(kSettingUpdatesHost, kDefaultHost, host, sizeof host);
    const int32_t port = QV_GetSettingLong(kSettingUpdatesPort, kDefaultPort);
    TcpSocket::Connect(host, port);
}

std::string UpdateSession::RequestBody() const
{
    char platform[32] = {};
    QV_GetPlatformName(platform);
    const uint32_t subId = static_cast<uint32_t>(QV_GetVariantLong(kVariantSubId));
    const bool beta = (static_cast<uint32_t>(QV_GetVariantLong(kVariantPrivileges)) & kBetaPrivilege) != 0;

    std::string body = "<?xml version='1.0'?>\n<root>";
    body += "<platform>" + Element("name", platform) + Element("version", kBuildVersion)
        + Element("language", QV_GetPhrase("iso lang code")) + Element("appid", kApplicationId) + "</platform>";
    body += "<user>" + Element("subid", std::to_string(subId)) + Element("beta", beta ? "1" : "0") + "</user>";
    body += Element("getfile", m_wantFile ? "1" : "0");
    if (File part = OpenProgramFile(kPartFile, "rb")) {
        const long length = FileLength(part.get());
        char head[UpdatePackageHeader::kHeadLength];
        if (length > long(sizeof head) && fread(head, 1, sizeof head, part.get()) == sizeof head)
            body += Element("alreadygotmd5", std::string(head + 4, 32)) + Element("alreadygotbytes", std::to_string(length));
    }
    body += "</root>";
    return body;
}

uint64_t UpdateSession::MaxPackageLength()
{
    return UpdatePackageHeader::kPayloadOffset + compressBound(kMaxUnpackedLength);
}

void UpdateSession::OnConnected()
{
    HttpConnection::OnConnected();
    SetBodyLimit(m_wantFile ? MaxPackageLength() : kMaxCheckReply);
    ShowStep("checking for updates");
    Packet& request = Request();
    request.SetCommand(kRequestLine);
    char host[128] = {};
    QV_GetSettingString(kSettingUpdatesHost, kDefaultHost, host, sizeof host);
    request.SetHeader("Host", host);
    request.SetBody(RequestBody());
    if (!request.Body().empty())
        request.SetHeader("Content-Type", "text/xml");
    SendRequest();
}

void UpdateSession::OnProgress(uint32_t received, uint32_t total)
{
    m_state = kDownloading;
    const uint32_t percent = total ? static_cast<uint32_t>(uint64_t(received) * 100 / total) : 0;
    char text[160];
    snprintf(text, sizeof text, "%s %u/%u kB (%u %%)", QV_GetPhrase("downloading"), received >> 10, total >> 10, percent);
    ShowProgress("downloading updates", text);
}

void UpdateSession::OnTooLarge()
{
    // Nothing of it is kept, nor the part it was to continue.
    m_state = kFailed;
    DeleteProgramFile(kPartFile);
    RemoveRow();
    m_owner.SetUpdateAvailable(false, 0);
}

void UpdateSession::OnResponse(Packet& reply)
{
    m_state = kAnswered;
    m_state = Evaluate(reply, m_wantFile);
    switch (m_state) {
    case kFailed:
        RemoveRow();
        m_owner.SetUpdateAvailable(false, 0);
        break;
    case kNoUpdate:
        RemoveRow();
        break;
    case kAvailable:
        m_owner.SetUpdateAvailable(true, UpdatePackageHeader(reinterpret_cast<const uint8_t*>(reply.Body().data()),
                                                             reply.Body().size()).payloadLength);
        break;
    case kDownloaded:
        m_owner.OnUpdateDownloaded();
        break;
    default:
        break;
    }
}

UpdateSession::State UpdateSession::Evaluate(Packet& reply, bool wantFile)
{
    if (reply.Command().find(" 200 ") == std::string::npos)
        return kFailed;
    std::string& body = reply.Body();
    if (body.empty())
        return kNoUpdate;
    const bool lengthMatches = reply.HasHeader("content-length") && reply.GetHeaderUInt64("content-length") == body.size();
    if (reply.GetHeaderInt("update-script-success") != 1 || !lengthMatches)
        return kFailed;
    if (reply.GetHeaderInt("update-script-offset") != 0) {
        std::string saved;
        if (!ReadWholeFile(Utf8StringToWide(ProgramFilePath(kPartFile)).c_str(), saved))
            return kFailed;
        body.insert(0, saved);
        DeleteProgramFile(kPartFile);
        if (body.size() > MaxPackageLength())
            return kFailed;
    }
    const UpdatePackageHeader header(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    // A head too short to carry the digest offers nothing.
    if (!header.valid)
        return kFailed;
    if (!wantFile)
        return kAvailable;
    return Unpack(body);
}

UpdateSession::State UpdateSession::Unpack(const std::string& package)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(package.data());
    const UpdatePackageHeader header(bytes, package.size());
    if (package.size() < uint64_t(header.payloadLength) + UpdatePackageHeader::kPayloadOffset)
        return kFailed;
    ShowStep("decompressing update");
    File cabinet = OpenProgramFile(kCabinetFile, "wb");
    if (!cabinet)
        return kFailed;
    const uint32_t unpackedLength = ReadBigEndian32(bytes + UpdatePackageHeader::kHeadLength);
    const uint8_t* payload = bytes + UpdatePackageHeader::kPayloadOffset;
    char digest[33] = {};
    QV_MD5_Formatted(payload, header.payloadLength, digest);
    if (memcmp(digest, header.md5Text, 32) != 0 || unpackedLength > kMaxUnpackedLength)
        return kFailed;
    std::unique_ptr<Bytef[]> unpacked(new (std::nothrow) Bytef[unpackedLength ? unpackedLength : 1]);
    if (!unpacked)
        return kFailed;
    uLongf length = unpackedLength;
    // A stream that does not inflate to exactly the announced length is no installer.
    if (uncompress(unpacked.get(), &length, payload, header.payloadLength) != Z_OK || length != unpackedLength)
        return kFailed;
    if (fwrite(unpacked.get(), 1, length, cabinet.get()) != length)
        return kFailed;
    if (fclose(cabinet.release()) != 0)
        return kFailed;
    return kDownloaded;
}

void UpdateSession::OnClosed()
{
    HttpConnection::OnClosed();
    if (m_state == kWaiting)
        RemoveRow();
    SavePartial();
}

void UpdateSession::SavePartial()
{
    std::string& body = Reply().Body();
    if (m_state != kDownloading || body.size() <= kMinimumPartial)
        return;
    const bool continues = Reply().GetHeaderInt("update-script-offset") != 0;
    if (File part = OpenProgramFile(kPartFile, continues ? "ab" : "wb")) {
        // Parts joined past the longest package could never be one: none is kept.
        const long kept = continues ? FileLength(part.get()) : 0;
        if (kept >= 0 && uint64_t(kept) + body.size() <= MaxPackageLength()) {
            fwrite(body.data(), 1, body.size(), part.get());
        } else {
            part.reset();
            DeleteProgramFile(kPartFile);
        }
    }
    // Kept once: the close and the destruction that follows it must not append it twice.
    body.clear();
}
