#include "MessagePieceCutter.h"

#include <algorithm>

std::optional<MessagePiece> MessagePieceCutter::Next(uint32_t bodyLength, bool complete)
{
    if (m_finished)
        return std::nullopt;
    // A body that shrank below what left already has nothing more to give.
    const uint32_t pending = bodyLength > m_bytesSent ? bodyLength - m_bytesSent : 0;
    if (pending < kPieceSize && !complete)
        return std::nullopt;

    MessagePiece piece;
    piece.offset = m_bytesSent;
    piece.length = std::min(pending, kPieceSize);
    piece.first = m_bytesSent == 0;
    m_bytesSent += piece.length;
    if (complete) {
        if (m_bytesSent >= bodyLength) {
            piece.last = true;
            m_finished = true;
        } else if (!m_totalLengthSent) {
            piece.totalLength = int32_t(bodyLength);
            m_totalLengthSent = true;
        }
    }
    return piece;
}

void MessagePieceCutter::Restart()
{
    m_bytesSent = 0;
    m_finished = false;
    m_totalLengthSent = false;
}
