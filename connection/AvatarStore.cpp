#include "AvatarStore.h"

#include "NormalizePng.h"

#include <api/Contacts.h>
#include <api/Device.h>
#include <api/Groups.h>
#include <api/Icons.h>
#include <api/Services.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>
#include <windows.h>

namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool NamesServiceType(ServiceHandle service)
{
    if (!service)
        return false;
    ServiceData record = ServiceDataOf(service);
    return record.type != nullptr;
}

std::string TemporaryFolder()
{
    std::string folder(size_t(QV_GetFilePath(2, nullptr)), '\0');
    if (folder.empty())
        return folder;
    QV_GetFilePath(2, folder.data());
    folder.resize(folder.size() - 1);
    return folder;
}

} // namespace

void AvatarStore::Store(ServiceHandle service, HandleBlock* target, const std::string& path, const std::string& name,
    const std::string& version, const std::string& picture, bool isGroup)
{
    const std::string sideFile = path + (isGroup ? ".group" : ".user");
    if (version.empty()) {
        RemoveFile(path);
        SetCached(target, isGroup, false);
        RemoveFile(sideFile);
        return;
    }

    bool stored = false;
    if (picture.compare(0, kPngSignature.size(), kPngSignature) == 0 && NamesServiceType(service)) {
        const std::string scratch = TemporaryFolder() + "pngfix.png";
        stored = WriteBytes(scratch, picture) && NormalizePng(scratch, path) == kPngRewritten;
    }
    if (!stored)
        WriteBytes(path, picture);
    SetCached(target, isGroup, true);

    std::string side = version;
    side.push_back('\0');
    side += name;
    side.push_back('\0');
    WriteBytes(sideFile, side);
}

void AvatarStore::StoreForService(ServiceHandle service, HandleBlock* target, const std::string& name,
    const std::string& version, const std::string& picture, bool isGroup)
{
    ServiceData record = ServiceDataOf(service);
    char path[MAX_PATH] = {};
    QV_GetAvatarPath(record.key, name.c_str(), path, sizeof path);
    // A key too long for a path gives none: nothing is stored, rather than somewhere else.
    if (!*path)
        return;
    Store(service, target, path, name, version, picture, isGroup);
}

std::string AvatarStore::Url(const std::string& host, int64_t id, bool isGroup, int32_t size)
{
    std::string url = "http://" + host + "/showavatar.php?id=" + std::to_string(id);
    if (isGroup)
        url += "&type=g";
    if (size != 0)
        url += "&size=" + std::to_string(size);
    return url;
}

void AvatarStore::SetCached(HandleBlock* target, bool isGroup, bool cached)
{
    if (!target)
        return;
    if (isGroup) {
        GroupData record {};
        record.size = sizeof record;
        record.mask = kGroupMaskAvatarCached;
        record.avatarCached = cached ? 1 : 0;
        QV_SetGroupData(target, &record);
    } else {
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskAvatarCached;
        record.avatarCached = cached ? 1 : 0;
        QV_SetContactData(target, &record, 0);
    }
}

bool AvatarStore::WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(Utf8StringToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

void AvatarStore::RemoveFile(const std::string& path)
{
    DeleteFileW(Utf8StringToWide(path).c_str());
}

bool AvatarStore::ParseSideFile(std::string_view bytes, std::string& version, std::string& name)
{
    // Written whole by Store, but a crash while writing or another writer leaves it cut short.
    const size_t first = bytes.find('\0');
    if (first == std::string_view::npos)
        return false;
    const size_t second = bytes.find('\0', first + 1);
    if (second == std::string_view::npos)
        return false;
    version.assign(bytes.substr(0, first));
    name.assign(bytes.substr(first + 1, second - first - 1));
    return true;
}

std::map<std::string, std::string> AvatarStore::UserAvatarVersions(const std::string& serviceKey)
{
    std::map<std::string, std::string> versions;
    std::string folder(size_t(QV_GetFilePath(1, nullptr)), '\0');
    if (folder.empty())
        return versions;
    QV_GetFilePath(1, folder.data());
    folder.resize(folder.size() - 1);
    const std::string prefix = serviceKey + ".";
    const std::string suffix = ".user";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Utf8StringToWide(folder + "*.user").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return versions;
    do {
        const std::string fileName = WideToUtf8(found.cFileName);
        if (fileName.size() < prefix.size() + 6 || fileName.compare(0, prefix.size(), prefix) != 0
            || fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string bytes;
        std::string version;
        std::string name;
        if (ReadWholeFile(Utf8StringToWide(folder + fileName).c_str(), bytes) && ParseSideFile(bytes, version, name))
            versions[name] = version;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return versions;
}
