// Lets one web request be in flight at a time and hands each answer to the request that asked.
#pragma once

#include "UrlRequest.h"

#include <api/Events.h>

#include <deque>
#include <map>
#include <memory>

class PacketConnection;

class UrlRequestQueue {
public:
    explicit UrlRequestQueue(PacketConnection& connection);
    ~UrlRequestQueue();
    UrlRequestQueue(const UrlRequestQueue&) = delete;
    UrlRequestQueue& operator=(const UrlRequestQueue&) = delete;

    void PushBack(std::shared_ptr<UrlRequest> request);
    void PushFront(std::shared_ptr<UrlRequest> request);
    // Sends the front request when none is in flight; one that cannot be sent (no connection)
    // fails at once with 100 and the next one is tried.
    void SendNext();
    void OnResponse(const Packet& answer);
    void OnFailure(int64_t mesgId, int32_t code);
    // Waiting requests first, then the one in flight, each with code 100.
    void FailAll();
    size_t InFlight() const { return m_inFlight.size(); }
    size_t Waiting() const { return m_waiting.size(); }

private:
    static intptr_t OnSessionEnded(void* context, void* parameter);

    PacketConnection& m_connection;
    std::map<int64_t, std::shared_ptr<UrlRequest>> m_inFlight;
    std::deque<std::shared_ptr<UrlRequest>> m_waiting;
    Subscription* m_subscription { nullptr };
};
