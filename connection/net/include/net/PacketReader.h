// Frames a byte stream into packets: a command line, header lines up to an empty line, then
// "Content-Length" bytes of body. Bytes may arrive in any pieces; the packets are the same.
#pragma once

#include <net/Packet.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class PacketReaderSink {
public:
    virtual void OnPacket(Packet& packet) = 0;
    virtual void OnBodyProgress(size_t received, size_t total) { (void)received, (void)total; }

protected:
    ~PacketReaderSink() = default;
};

class PacketReader {
public:
    // Input the reader will not hold: a longer line, header block or body ends the stream.
    static constexpr size_t kMaxLineLength = 64 * 1024;
    static constexpr size_t kMaxHeaderBlock = 256 * 1024;
    static constexpr size_t kMaxBodyLength = 16 * 1024 * 1024;

    enum class State { CommandLine, Headers, Body, Complete };

    // Consumes what it can from the front of buffer, handing every complete packet to the sink.
    // False when the stream is malformed beyond repair (the caller closes the connection) or the
    // sink reset the reader (it closed the connection); the reader then starts afresh.
    bool Read(std::string& buffer, PacketReaderSink& sink);
    void Reset();
    State CurrentState() const { return m_state; }

    // Takes one line ending in "\n" off the front of buffer (from position), cut at its last CR.
    static bool TakeLine(const std::string& buffer, size_t& position, std::string& line);

private:
    class Lines;
    bool Step(Lines& lines, size_t& position, PacketReaderSink& sink, bool& progress);
    bool ReadHeaderLines(Lines& lines, size_t& position, bool& progress);
    bool HeadersComplete();
    static bool LineTooLong(const std::string& buffer, size_t position);

    State m_state { State::CommandLine };
    Packet m_packet;
    // The body length of the last "Content-Length" header so far, and whether that one is refused.
    size_t m_bodyLength { 0 };
    bool m_bodyLengthRefused { false };
    size_t m_headerBytes { 0 };
    // Counts resets, so a read learns that the receiver ended the stream from within OnPacket.
    uint64_t m_resets { 0 };
};
