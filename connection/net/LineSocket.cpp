#include <net/LineSocket.h>

#include <net/PacketReader.h>

bool LineSocket::ReadLine(std::string& line)
{
    size_t position = 0;
    if (!PacketReader::TakeLine(ReceiveBuffer(), position, line))
        return false;
    ReceiveBuffer().erase(0, position);
    return true;
}

bool LineSocket::ReadHeaders()
{
    std::string line;
    while (ReadLine(line)) {
        if (line.empty())
            return OnHeadersComplete();
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return false;
        size_t start = colon + 1;
        if (start < line.size() && line[start] == ' ')
            ++start;
        if (!OnHeader(line.substr(0, colon), line.substr(start)))
            return false;
    }
    return false;
}

void LineSocket::TakeBytes(std::string& out, size_t n)
{
    std::string& buffer = ReceiveBuffer();
    if (n > buffer.size())
        n = buffer.size();
    out.append(buffer, 0, n);
    buffer.erase(0, n);
}
