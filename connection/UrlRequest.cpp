#include "UrlRequest.h"

#include <api/Library.h>

UrlRequest::UrlRequest(const std::string& url)
{
    m_packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
    m_packet.SetBody(url);
}
