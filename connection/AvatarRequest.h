// The fetch of an avatar of the service's own contacts and groups through the server's web
// gateway; the picture lands in the avatar store.
#pragma once

#include "UrlRequest.h"

#include <cstdint>
#include <string>

class Session;

class AvatarRequest : public UrlRequest {
public:
    // Host of the service's avatar web endpoint.
    static constexpr const char* kHost = "avatars.morvanta.com";

    // Lives in the session's queue: the session outlives it.
    AvatarRequest(Session& session, int64_t id, std::string version, bool isGroup, int32_t size);

    // Stores the picture of a complete 200 answer; any other answer keeps the old file.
    void OnResponse(const Packet& answer) override;

private:
    Session& m_session;
    int64_t m_id { 0 };
    std::string m_version;
    bool m_isGroup { false };
    int32_t m_size { 0 };
};

// Queues the fetch at the front of the session's web requests, so the avatar wanted last comes
// first, and marks the target as having no stored avatar version until it arrives.
void RequestAvatar(Session& session, int64_t id, const std::string& version, bool isGroup, int32_t size);
