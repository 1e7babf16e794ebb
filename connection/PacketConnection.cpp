#include "PacketConnection.h"

#include <api/Library.h>

void PacketConnection::OnClosed()
{
    LineSocket::OnClosed();
    m_reader.Reset();
}

void PacketConnection::OnReceived()
{
    // A handler that runs a message loop lets more bytes arrive in the middle of a read: the read
    // under way takes them once the handler returns.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    bool ok = true;
    do {
        m_readAgain = false;
        ok = m_reader.Read(ReceiveBuffer(), *this);
    } while (ok && m_readAgain);
    m_reading = false;
    // Malformed input ends the connection; the owner's reconnect rules take over. A stream that a
    // handler ended is ended once more here: a handler whose answer failed and closed the
    // connection may have gone on to set the owner's state, and the close puts it right.
    if (!ok)
        OnError(0);
}

void PacketConnection::AppendPieces(Packet& packet)
{
    const std::string whole = packet.Body();
    uint64_t first = 0;
    for (size_t offset = 0; offset < whole.size(); offset += kPieceSize) {
        packet.SetBody(whole.substr(offset, kPieceSize));
        if (offset == 0)
            first = packet.GetHeaderUInt64("Mesg-Id");
        else if (first != 0) {
            packet.SetHeaderInt("Mesg-Id", QV_GetLUID());
            packet.SetHeaderUInt64("Correlation-Id", first);
        }
        if (offset + kPieceSize >= whole.size())
            packet.SetHeaderInt("Last", 1);
        SendBuffer() += packet.Serialize();
    }
}

bool PacketConnection::Send(Packet& packet)
{
    // Nothing is queued on a socket that is not connected: a send then must not tear down a
    // connection attempt in progress, and the caller keeps what it needs to send again.
    if (!IsConnected())
        return false;
    if (packet.Splittable() && packet.Body().size() > kPieceSize - 1)
        AppendPieces(packet);
    else {
        if (packet.Splittable() && !packet.HasHeader("Last"))
            packet.SetHeaderInt("Last", 1);
        SendBuffer() += packet.Serialize();
    }
    return Flush();
}

int32_t PacketConnection::SendWithNewMesgId(Packet& packet)
{
    int32_t id = QV_GetLUID();
    packet.SetHeaderInt("Mesg-Id", id);
    Send(packet);
    return id;
}

bool PacketConnection::SendRaw(const std::string& bytes)
{
    if (!IsConnected())
        return false;
    SendBuffer() += bytes;
    return Flush();
}
