#include "HistoryRequest.h"

#include "HistoryTracking.h"

HistoryRequest::HistoryRequest(const Packet& packet, RequestCallback callback, void* userData, HistoryTracking& tracking)
    : Request(packet)
    , m_tracking(tracking)
    , m_callback(callback)
    , m_userData(userData)
{
    if (packet.HasHeader("From-Private"))
        m_tracking.Asked(packet.GetHeaderUInt64("Source-Id"));
}

HistoryRequest::~HistoryRequest()
{
    m_tracking.Forget(this);
}

bool HistoryRequest::OnResult(int64_t code, const char* text)
{
    if (m_callback) {
        RequestResult result { code, text };
        m_callback(m_userData, &result);
    }
    const bool finished = code != 0;
    if (finished)
        m_tracking.Forget(this);
    else
        m_tracking.SetCurrent(this);
    return finished;
}
