#include "HttpConnection.h"

#include <cctype>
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
    if (m_readState == kBody)
        return ReadBody();
    if (m_readState == kComplete) {
        // One reply per connection: whatever follows it is not read.
        ReceiveBuffer().clear();
        return false;
    }
    std::string line;
    if (!ReadLine(line)) {
        if (ReceiveBuffer().size() > kMaxLineLength)
            Close();
        return false;
    }
    if (m_readState == kStatusLine) {
        m_reply.Clear();
        m_reply.SetCommand(line);
        m_readState = kHeaders;
    } else if (line.empty()) {
        OnHeadersComplete();
    } else {
        ReadHeaderLine(line);
    }
    return true;
}

void HttpConnection::ReadHeaderLine(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    size_t start = colon + 1;
    if (start < line.size() && line[start] == ' ')
        ++start;
    OnHeader(line.substr(0, colon), line.substr(start));
}

void HttpConnection::OnHeader(const std::string& name, const std::string& value)
{
    m_reply.SetHeader(name, value);
}

void HttpConnection::OnHeadersComplete()
{
    if (m_reply.HasHeader("content-length") && AnnouncedLength() == 0) {
        m_readState = kComplete;
        OnResponse(m_reply);
        return;
    }
    m_readState = kBody;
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

bool HttpConnection::ReadBody()
{
    std::string& body = m_reply.Body();
    const int64_t announced = AnnouncedLength();
    if (announced < 0) {
        if (ReceiveBuffer().empty())
            return false;
        TakeBytes(body, ReceiveBuffer().size());
        return false;
    }
    const size_t total = static_cast<size_t>(announced);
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
