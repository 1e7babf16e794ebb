// Cuts an outgoing message's body into pieces of at most 512 bytes as the body grows, and decides
// which piece carries "Total-Length" and which "Last".
#pragma once

#include <cstdint>
#include <optional>

struct MessagePiece {
    uint32_t offset { 0 };
    uint32_t length { 0 };
    bool first { false };  // carries the message's own id and its caption
    bool last { false };   // carries "Last"
    std::optional<int32_t> totalLength; // carries "Total-Length" with this value
};

class MessagePieceCutter {
public:
    static constexpr uint32_t kPieceSize = 512;

    // The next piece for a body of that length, or nothing when the cutter waits for more bytes
    // (fewer than a full piece and the message is not complete) or has cut the last piece.
    std::optional<MessagePiece> Next(uint32_t bodyLength, bool complete);
    // Starts again from the first byte (the message goes again under a new id).
    void Restart();

    uint32_t BytesSent() const { return m_bytesSent; }
    bool Finished() const { return m_finished; }

private:
    uint32_t m_bytesSent { 0 };
    bool m_finished { false };
    bool m_totalLengthSent { false };
};
