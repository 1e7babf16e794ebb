#include "Request.h"

#include <api/Library.h>

Request::Request(const Packet& packet)
    : m_mesgId(packet.GetHeaderInt("Mesg-Id"))
    , m_packet(packet)
{
    if (m_mesgId == 0) {
        m_mesgId = QV_GetLUID();
        m_packet.SetHeaderInt("Mesg-Id", static_cast<int32_t>(m_mesgId));
    }
}

CallbackRequest::CallbackRequest(const Packet& packet, RequestCallback callback, void* userData)
    : Request(packet)
    , m_callback(callback)
    , m_userData(userData)
{
}

bool CallbackRequest::OnResult(int64_t code, const char* text)
{
    if (m_callback) {
        RequestResult result { code, text };
        m_callback(m_userData, &result);
    }
    return true;
}
