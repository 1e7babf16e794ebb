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

void LineSocket::TakeBytes(std::string& out, size_t n)
{
    std::string& buffer = ReceiveBuffer();
    if (n > buffer.size())
        n = buffer.size();
    out.append(buffer, 0, n);
    buffer.erase(0, n);
}
