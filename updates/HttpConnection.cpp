#include "HttpConnection.h"

#include <cstdlib>

void HttpConnection::SendRequest()
{
    SendBuffer() += m_request.Serialize();
    Flush();
}

void HttpConnection::OnConnected()
{
    LineSocket::OnConnected();
    m_request = Packet();
    m_readState = kStatusLine;
}

void HttpConnection::OnClosed()
{
    // A body without a length ends with the connection.
    const bool deliver = m_readState == kBody && AnnouncedLength() < 0;
    m_readState = kStatusLine;
    LineSocket::OnClosed();
    if (deliver)
        OnResponse(m_reply);
}

void HttpConnection::OnReceived()
{
    // A step that closes the connection empties the buffer, which ends the loop.
    while (ReadStep()) {
    }
}

void HttpConnection::Arrive(std::string_view bytes)
{
    ReceiveBuffer().append(bytes);
    OnReceived();
}

bool HttpConnection::ReadStep()
{
    switch (m_readState) {
    case kBody:
        return ReadBody();
    case kComplete:
        // One reply per connection: whatever follows it is not read.
        ReceiveBuffer().clear();
        return false;
    case kHeaders:
        return ReadHeaderBlock();
    default:
        break;
    }
    std::string line;
    if (!ReadLine(line)) {
        if (ReceiveBuffer().size() > kMaxLineLength)
            Close();
        return false;
    }
    m_reply.Clear();
    m_reply.SetCommand(line);
    m_headerBytes = 0;
    m_readState = kHeaders;
    return true;
}

bool HttpConnection::ReadHeaderBlock()
{
    const size_t before = ReceiveBuffer().size();
    ReadHeaders();
    const size_t after = ReceiveBuffer().size();
    m_headerBytes += before - after;
    if (m_headerBytes > kMaxHeaderBytes) {
        Close();
        return false;
    }
    if (m_readState != kHeaders)
        return true;
    // A line without a colon was dropped: the lines after it are read on.
    if (after != before)
        return true;
    if (after > kMaxLineLength)
        Close();
    return false;
}

bool HttpConnection::OnHeader(const std::string& name, const std::string& value)
{
    m_reply.SetHeader(name, value);
    return true;
}

bool HttpConnection::OnHeadersComplete()
{
    if (m_reply.HasHeader("content-length") && AnnouncedLength() == 0) {
        m_readState = kComplete;
        OnResponse(m_reply);
        return true;
    }
    m_readState = kBody;
    return true;
}

int64_t HttpConnection::AnnouncedLength() const
{
    if (!m_reply.HasHeader("content-length"))
        return -1;
    const std::string text = m_reply.GetHeader("content-length");
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || value < 0 || value > UINT32_MAX)
        return -1;
    return value;
}

void HttpConnection::Refuse()
{
    m_readState = kComplete;
    m_reply.Body().clear();
    m_reply.Body().shrink_to_fit();
    OnTooLarge();
    Close();
}

bool HttpConnection::ReadBody()
{
    std::string& body = m_reply.Body();
    const int64_t announced = AnnouncedLength();
    if (announced < 0) {
        if (ReceiveBuffer().empty())
            return false;
        if (body.size() + ReceiveBuffer().size() > m_bodyLimit) {
            Refuse();
            return false;
        }
        TakeBytes(body, ReceiveBuffer().size());
        return false;
    }
    const size_t total = static_cast<size_t>(announced);
    if (total > m_bodyLimit) {
        Refuse();
        return false;
    }
    if (body.capacity() < total)
        body.reserve(total < kMaxReserve ? total : kMaxReserve);
    if (ReceiveBuffer().empty() && body.size() < total)
        return false;
    TakeBytes(body, total - body.size());
    OnProgress(static_cast<uint32_t>(body.size()), static_cast<uint32_t>(total));
    if (body.size() < total)
        return false;
    m_readState = kComplete;
    OnResponse(m_reply);
    return true;
}
