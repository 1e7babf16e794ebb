#include "PacketConnection.h"

#include <api/Library.h>

void PacketConnection::OnClosed()
{
    ++m_closes;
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
    bool malformed = false;
    do {
        m_readAgain = false;
        const uint64_t closes = m_closes;
        // A handler that closed the connection (its answer failed, or the peer went while it
        // showed a message box) has ended the stream: closing again would end a second session.
        // Bytes that came after that close belong to a new connection and are read on.
        malformed = !m_reader.Read(ReceiveBuffer(), *this) && m_closes == closes;
    } while (!malformed && m_readAgain);
    m_reading = false;
    // Malformed input ends the connection; the owner's reconnect rules take over.
    if (malformed)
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
