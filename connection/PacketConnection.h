// Packets over the line socket: the reader frames received bytes into packets for OnPacket;
// Send serialises packets into the send buffer, cutting long splittable bodies into pieces.
#pragma once

#include <net/LineSocket.h>
#include <net/PacketReader.h>

class PacketConnection : public LineSocket, protected PacketReaderSink {
public:
    static constexpr size_t kPieceSize = 2048;

    // False when the socket is not connected (nothing is queued) or a send error closed it.
    bool Send(Packet& packet);
    // Sends with a fresh "Mesg-Id" and returns it.
    int32_t SendWithNewMesgId(Packet& packet);
    // Appends bytes made elsewhere unchanged; false when not connected.
    bool SendRaw(const std::string& bytes);

    void OnClosed() override;
    void OnReceived() override;

protected:
    void OnPacket(Packet& packet) override { (void)packet; }
    void OnBodyProgress(size_t received, size_t total) override { (void)received, (void)total; }

private:
    void AppendPieces(Packet& packet);

    PacketReader m_reader;
    bool m_reading { false };
    bool m_readAgain { false };
    // Counts closes, so a read learns that a handler closed the connection itself.
    uint64_t m_closes { 0 };
};
