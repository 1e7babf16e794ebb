#include "AvatarStore.h"

#include "NormalizePng.h"

#include <api/Contacts.h>
#include <api/Device.h>
#include <api/Groups.h>
#include <api/Icons.h>
#include <api/Services.h>
#include <common/TextConversion.h>
#include <windows.h>

namespace {

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

bool NamesServiceType(ServiceHandle service)
{
    if (!service)
        return false;
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(service, &record);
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
    ServiceData record {};
    record.size = sizeof record;
    if (service)
        QV_GetServiceData(service, &record);
    char path[MAX_PATH] = {};
    QV_GetAvatarPath(record.key, name.c_str(), path);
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
