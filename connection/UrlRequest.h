// Web resources fetched through the server: a "URL" packet whose body is the URL, answered by a
// "URL" packet carrying the HTTP status ("code") and the whole HTTP reply as its body.
#pragma once

#include <net/Packet.h>

#include <string>

class UrlRequest {
public:
    explicit UrlRequest(const std::string& url);
    virtual ~UrlRequest() = default;

    virtual void OnResponse(const Packet& answer) { (void)answer; }
    virtual void OnFailed(int32_t code) { (void)code; }

    Packet& RequestPacket() { return m_packet; }
    int64_t MesgId() const { return static_cast<int64_t>(m_packet.GetHeaderUInt64("Mesg-Id")); }

private:
    Packet m_packet { "URL" };
};
