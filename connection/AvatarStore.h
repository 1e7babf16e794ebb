// Writes avatar pictures and their side files (version text, zero, name, zero) and keeps the
// target's avatar-cached flag in step with them.
#pragma once

#include <api/Types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class AvatarStore {
public:
    // Stores the picture at path (the avatar path of the service's key and the name) and its side
    // file; an empty version deletes both. A PNG of a bridged service is normalised first, and
    // stored as received when the normaliser refuses it. target may be null (files only).
    static void Store(ServiceHandle service, HandleBlock* target, const std::string& path, const std::string& name,
        const std::string& version, const std::string& picture, bool isGroup);
    // The same at the avatar path that the library gives for the service's key and the name.
    static void StoreForService(ServiceHandle service, HandleBlock* target, const std::string& name,
        const std::string& version, const std::string& picture, bool isGroup);
    // The versions of the user avatars stored for a service, by name, from their side files.
    static std::map<std::string, std::string> UserAvatarVersions(const std::string& serviceKey);
    // A side file's version and name; false when either text lacks its zero inside the bytes.
    static bool ParseSideFile(std::string_view bytes, std::string& version, std::string& name);
    // The query of an avatar fetch on the service's avatar endpoint.
    static std::string Url(const std::string& host, int64_t id, bool isGroup, int32_t size);

private:
    static void SetCached(HandleBlock* target, bool isGroup, bool cached);
    static bool WriteBytes(const std::string& path, const std::string& bytes);
    static void RemoveFile(const std::string& path);
};
