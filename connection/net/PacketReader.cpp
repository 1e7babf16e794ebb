#include <net/PacketReader.h>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kContentLength = "content-length";

// The body length as atoll reads it, or false for a negative or out-of-range one.
bool ReadBodyLength(std::string_view text, size_t& length)
{
    const SignedMagnitude number = ReadSignedMagnitude(text);
    if ((number.negative && number.magnitude != 0) || number.magnitude > PacketReader::kMaxBodyLength)
        return false;
    length = static_cast<size_t>(number.magnitude);
    return true;
}

// The first line end in [from, end), or null. Most lines of the protocol are short: the next
// bytes are looked at sixteen to a compare before a library search is called for.
inline const char* FindLineEnd(const char* from, const char* end)
{
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    for (int chunk = 0; chunk < 4 && end - from >= 16; ++chunk, from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        if (ends != 0)
            return from + std::countr_zero(ends);
    }
#endif
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
}

}

// The lines of a buffer that stays as it is while they are read, each cut at its last CR. Where
// the first CR lies is found by one search ahead and kept: most streams hold none, or hold them
// only at line ends, so most lines need no search of their own.
class PacketReader::Lines {
public:
    explicit Lines(const std::string& buffer) : m_buffer(buffer) { }
    const std::string& Buffer() const { return m_buffer; }
    [[gnu::always_inline]] inline bool Next(size_t& position, std::string_view& line);

private:
    const std::string& m_buffer;
    // The first CR at or after m_searchedFrom (npos: none) in the buffer as it was then. Bytes
    // appended since, while a handler ran a message loop, are searched again.
    size_t m_searchedFrom { std::string::npos };
    size_t m_searchedSize { 0 };
    size_t m_carriageReturn { std::string::npos };
};

inline bool PacketReader::Lines::Next(size_t& position, std::string_view& line)
{
    const char* data = m_buffer.data();
    const size_t size = m_buffer.size();
    const char* newline = FindLineEnd(data + position, data + size);
    if (!newline)
        return false;
    const size_t end = static_cast<size_t>(newline - data);
    // None found (npos) is past every position.
    const bool known = m_searchedFrom <= position && m_searchedSize == size && m_carriageReturn >= position;
    if (!known) {
        const void* found = std::memchr(data + position, '\r', size - position);
        m_carriageReturn = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : std::string::npos;
        m_searchedFrom = position;
        m_searchedSize = size;
    }
    line = std::string_view(data + position, end - position);
    if (m_carriageReturn < end) {
        const void* last = memrchr(data + m_carriageReturn, '\r', end - m_carriageReturn);
        line = line.substr(0, static_cast<size_t>(static_cast<const char*>(last) - line.data()));
    }
    position = end + 1;
    return true;
}

bool PacketReader::TakeLine(const std::string& buffer, size_t& position, std::string& line)
{
    std::string_view taken;
    if (!Lines(buffer).Next(position, taken))
        return false;
    line.assign(taken);
    return true;
}

void PacketReader::Reset()
{
    m_state = State::CommandLine;
    m_packet.Clear();
    m_bodyLength = 0;
    m_bodyLengthRefused = false;
    m_headerBytes = 0;
    ++m_resets;
}

bool PacketReader::LineTooLong(const std::string& buffer, size_t position)
{
    return buffer.size() - position > kMaxLineLength;
}

bool PacketReader::Read(std::string& buffer, PacketReaderSink& sink)
{
    size_t position = 0;
    bool ok = true;
    Lines lines(buffer);
    const uint64_t resets = m_resets;
    for (bool progress = true; ok && progress;) {
        progress = false;
        ok = Step(lines, position, sink, progress);
        // Closing the connection from within OnPacket empties the buffer and resets this reader:
        // nothing more of that stream is read, and the stream is reported ended, as malformed
        // input is, once the handler has returned.
        if (m_resets != resets)
            return false;
    }
    buffer.erase(0, position);
    if (!ok)
        Reset();
    return ok;
}

// Inlined into Read's loop: a packet passes through it four times.
[[gnu::always_inline]] inline bool PacketReader::Step(Lines& lines, size_t& position, PacketReaderSink& sink, bool& progress)
{
    const std::string& buffer = lines.Buffer();
    switch (m_state) {
    case State::CommandLine: {
        std::string_view line;
        size_t start = position;
        if (!lines.Next(position, line))
            return !LineTooLong(buffer, position);
        // The same limit holds whether the line end came in this arrival or a later one.
        if (position - start - 1 > kMaxLineLength)
            return false;
        m_packet.Clear();
        m_packet.SetCommand(std::string(line));
        m_headerBytes = 0;
        m_bodyLength = 0;
        m_bodyLengthRefused = false;
        m_state = State::Headers;
        progress = true;
        return true;
    }
    case State::Headers:
        return ReadHeaderLines(lines, position, progress);
    case State::Body: {
        std::string& body = m_packet.Body();
        size_t wanted = m_bodyLength - body.size();
        size_t available = buffer.size() - position;
        size_t moved = wanted < available ? wanted : available;
        body.append(buffer, position, moved);
        position += moved;
        sink.OnBodyProgress(body.size(), m_bodyLength);
        if (body.size() < m_bodyLength)
            return true;
        m_state = State::Complete;
        progress = true;
        return true;
    }
    case State::Complete:
        m_state = State::CommandLine;
        sink.OnPacket(m_packet);
        progress = true;
        return true;
    }
    return false;
}

bool PacketReader::ReadHeaderLines(Lines& lines, size_t& position, bool& progress)
{
    const std::string& buffer = lines.Buffer();
    std::string_view line;
    for (;;) {
        size_t start = position;
        if (!lines.Next(position, line))
            return !LineTooLong(buffer, position) && m_headerBytes + (buffer.size() - position) <= kMaxHeaderBlock;
        m_headerBytes += position - start;
        if (position - start - 1 > kMaxLineLength || m_headerBytes > kMaxHeaderBlock)
            return false;
        if (line.empty()) {
            progress = true;
            return HeadersComplete();
        }
        // A line without a colon is dropped; the lines after it are read at once, so the outcome
        // never depends on how the bytes were cut.
        Packet::Header header;
        if (!m_packet.AppendHeaderLine(line, header))
            continue;
        // Read as it comes rather than looked up once sorted: the last of the name holds either way.
        if (header.first == kContentLength)
            m_bodyLengthRefused = !ReadBodyLength(header.second, m_bodyLength);
    }
}

bool PacketReader::HeadersComplete()
{
    m_packet.SortHeaders();
    if (m_bodyLengthRefused)
        return false;
    if (m_bodyLength == 0) {
        m_state = State::Complete;
        return true;
    }
    m_packet.Body().reserve(m_bodyLength);
    m_state = State::Body;
    return true;
}
