// The avatar cache's files: named by the owning service's key and the MD5 of the id text.
#include <api/Icons.h>

#include <api/Crypto.h>
#include <api/Device.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kAvatarFolder = 1;

std::string AvatarPath(const char* prefix, const char* id)
{
    std::string path;
    int32_t length = QV_GetFilePath(kAvatarFolder, nullptr);
    if (length > 0) {
        std::vector<char> folder(static_cast<size_t>(length) + 1);
        QV_GetFilePath(kAvatarFolder, folder.data());
        path = folder.data();
    }
    char digest[33] = {};
    const char* text = id ? id : "";
    QV_MD5_Formatted(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)), digest);
    path += prefix ? prefix : "";
    path += ".";
    path += digest;
    return path;
}

}

QV_API void QV_GetAvatarPath(const char* prefix, const char* id, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return;
    // A path cut short would name another file: one that does not fit is no path at all.
    std::string path = AvatarPath(prefix, id);
    if (path.size() >= static_cast<size_t>(size))
        path.clear();
    std::memcpy(buffer, path.c_str(), path.size() + 1);
}

QV_API int32_t QV_GetAvatarData(const char* prefix, const char* id, uint8_t* buffer, int32_t size, int32_t sideFile,
                                int32_t group)
{
    std::string path = AvatarPath(prefix, id);
    if (sideFile)
        path += group ? ".group" : ".user";
    std::string bytes;
    if (!ReadWholeFile(Utf8StringToWide(path).c_str(), bytes))
        return 0;
    if (!buffer)
        return static_cast<int32_t>(bytes.size());
    // The file may have grown since the caller asked for its size.
    const size_t copied = std::min(bytes.size(), static_cast<size_t>(std::max(size, 0)));
    if (copied > 0)
        std::memcpy(buffer, bytes.data(), copied);
    return static_cast<int32_t>(copied);
}
