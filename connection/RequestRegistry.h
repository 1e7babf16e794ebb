// The requests waiting for their "RESPONSE", by Mesg-Id.
#pragma once

#include "Request.h"

#include <functional>
#include <map>
#include <memory>

class PacketConnection;

class RequestRegistry {
public:
    // The connection state is read at every send: requests need a session that is not offline.
    RequestRegistry(PacketConnection& connection, std::function<int32_t()> connectionState);

    // "connection.state" while a resume is under way.
    static constexpr int32_t kResumingState = 140;

    // Stores and sends when not offline; otherwise finishes the request with 100 at once.
    void Send(std::shared_ptr<Request> request);
    void Add(std::shared_ptr<Request> request);
    void OnResponse(int64_t mesgId, int64_t code, const char* text);
    void ResendAll();
    // Every pending request gets 100 and is removed.
    void FailAll();
    size_t Count() const { return m_pending.size(); }

private:
    PacketConnection& m_connection;
    std::function<int32_t()> m_connectionState;
    std::map<int64_t, std::shared_ptr<Request>> m_pending;
};
