#include "UrlRequestQueue.h"

#include "PacketConnection.h"
#include "Request.h"

UrlRequestQueue::UrlRequestQueue(PacketConnection& connection)
    : m_connection(connection)
    , m_subscription(QV_EventSubscribe(&UrlRequestQueue::OnSessionEnded, kEventSessionEnded, this, 0))
{
}

UrlRequestQueue::~UrlRequestQueue()
{
    QV_EventUnsubscribe(m_subscription);
    FailAll();
}

intptr_t UrlRequestQueue::OnSessionEnded(void* context, void*)
{
    static_cast<UrlRequestQueue*>(context)->FailAll();
    return 0;
}

void UrlRequestQueue::PushBack(std::shared_ptr<UrlRequest> request)
{
    m_waiting.push_back(std::move(request));
    if (m_inFlight.empty())
        SendNext();
}

void UrlRequestQueue::PushFront(std::shared_ptr<UrlRequest> request)
{
    m_waiting.push_front(std::move(request));
    if (m_inFlight.empty())
        SendNext();
}

void UrlRequestQueue::SendNext()
{
    while (!m_waiting.empty() && m_inFlight.empty()) {
        std::shared_ptr<UrlRequest> request = m_waiting.front();
        m_waiting.pop_front();
        int64_t id = request->MesgId();
        m_inFlight[id] = request;
        if (m_connection.Send(request->RequestPacket()))
            return;
        // Nothing carried it, so no answer can come: held in flight it would block every later
        // request until a session ends, which for a request made offline is the next session's.
        auto it = m_inFlight.find(id);
        if (it == m_inFlight.end() || it->second != request)
            continue;
        m_inFlight.erase(it);
        request->OnFailed(static_cast<int32_t>(kRequestNotConnected));
    }
}

void UrlRequestQueue::OnResponse(const Packet& answer)
{
    auto it = m_inFlight.find(static_cast<int64_t>(answer.GetHeaderUInt64("Mesg-Id")));
    if (it == m_inFlight.end()) {
        SendNext();
        return;
    }
    std::shared_ptr<UrlRequest> request = std::move(it->second);
    m_inFlight.erase(it);
    SendNext();
    request->OnResponse(answer);
}

void UrlRequestQueue::OnFailure(int64_t mesgId, int32_t code)
{
    auto it = m_inFlight.find(mesgId);
    if (it == m_inFlight.end())
        return;
    std::shared_ptr<UrlRequest> request = std::move(it->second);
    m_inFlight.erase(it);
    SendNext();
    request->OnFailed(code);
}

void UrlRequestQueue::FailAll()
{
    while (!m_waiting.empty()) {
        std::shared_ptr<UrlRequest> request = m_waiting.front();
        m_waiting.pop_front();
        request->OnFailed(static_cast<int32_t>(kRequestNotConnected));
    }
    std::map<int64_t, std::shared_ptr<UrlRequest>> inFlight;
    inFlight.swap(m_inFlight);
    for (auto& [id, request] : inFlight)
        request->OnFailed(static_cast<int32_t>(kRequestNotConnected));
}
