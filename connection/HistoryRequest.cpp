#include "HistoryRequest.h"

#include "Session.h"

HistoryRequest::HistoryRequest(const Packet& packet, RequestCallback callback, void* userData)
    : Request(packet)
    , m_callback(callback)
    , m_userData(userData)
{
    if (packet.HasHeader("From-Private") && Session::Exists())
        Session::Instance().SetHistorySourceId(packet.GetHeaderUInt64("Source-Id"));
}

HistoryRequest::~HistoryRequest()
{
    // Never leave the session pointing at a request that is gone.
    if (Session::Exists() && Session::Instance().CurrentHistoryRequest() == this)
        Session::Instance().SetCurrentHistoryRequest(nullptr);
}

bool HistoryRequest::OnResult(int64_t code, const char* text)
{
    if (m_callback) {
        RequestResult result { code, text };
        m_callback(m_userData, &result);
    }
    bool finished = code != 0;
    if (Session::Exists())
        Session::Instance().SetCurrentHistoryRequest(finished ? nullptr : this);
    return finished;
}
