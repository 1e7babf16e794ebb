// A protocol packet: a command line, header lines and a body. Also the form into which HTTP
// replies carried by "URL" answers are parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Seconds and microseconds since 1970-01-01 UTC.
struct PacketTime {
    int32_t seconds { 0 };
    int32_t microseconds { 0 };
    bool operator==(const PacketTime&) const = default;
};

class Packet {
public:
    Packet() = default;
    explicit Packet(std::string command);
    // A copy, whether made or assigned, is the same packet, splittable or not.
    Packet(const Packet& other);
    Packet& operator=(const Packet& other);
    Packet(Packet&&) = default;
    Packet& operator=(Packet&&) = default;

    const std::string& Command() const { return m_command; }
    void SetCommand(std::string command) { m_command = std::move(command); }
    const std::string& Body() const { return m_body; }
    std::string& Body() { return m_body; }
    void SetBody(std::string body) { m_body = std::move(body); }
    bool Splittable() const { return m_splittable; }
    void SetSplittable(bool splittable) { m_splittable = splittable; }

    // Header names are lower-cased on every set and lookup.
    std::string GetHeader(std::string_view name) const;
    // The stored value without a copy, valid until the headers change; empty when absent.
    std::string_view GetHeaderView(std::string_view name) const;
    int32_t GetHeaderInt(std::string_view name) const;
    uint64_t GetHeaderUInt64(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    void SetHeader(std::string_view name, std::string_view value);
    void SetHeaderInt(const std::string& name, int32_t value);
    void SetHeaderUInt64(const std::string& name, uint64_t value);
    // Stores the name as written, for the two mixed-case names of "LOGON".
    void SetHeaderRaw(std::string name, std::string value);
    void ClearHeaders();
    using Header = std::pair<std::string, std::string>;
    // Sorted by name, each name once.
    std::span<const Header> Headers() const { return { m_headers.data(), m_headerCount }; }

    // For a reader filling the packet from the wire: headers appended in arrival order, then
    // sorted once by SortHeaders, a later one of a name replacing an earlier. Until then lookups
    // and Headers() do not see the appended headers in order.
    const Header& AppendHeader(std::string_view name, std::string_view value);
    void SortHeaders();

    // The wire text; sets "Content-Length" when the body is not empty.
    std::string Serialize();
    // Fills the packet from an HTTP reply text. Returns -1 when a line end is missing, else the
    // number of bytes after this packet (negative when the body is incomplete), 0 without length.
    int32_t Parse(const std::string& text);

    // Empties the packet; its header entries are kept to hold the next headers set, so a packet
    // filled again and again (as the reader's is) does not allocate per header.
    void Clear();

private:
    const Header* FindHeader(std::string_view name) const;
    Header& NewHeader();
    // A new header of the lower-cased name.
    Header& NewHeader(std::string_view name, std::string_view value);
    void PlaceLastHeader();
    // Enough for any packet of the protocol; a flood of headers, or a long one, is not kept.
    static constexpr size_t kSpareHeaders = 16;
    static constexpr size_t kSpareText = 256;
    // Up to this many headers a lookup walks them rather than searching.
    static constexpr size_t kWalkedHeaders = 16;

    std::string m_command;
    // The first m_headerCount entries are the headers; the rest are spare, their strings
    // keeping their room for the next headers set.
    std::vector<Header> m_headers;
    size_t m_headerCount { 0 };
    // Entries filled since the last Clear; those past them were trimmed by it.
    size_t m_headersFilled { 0 };
    // Whether appended headers are still in strictly rising name order.
    bool m_headersSorted { true };
    std::string m_body;
    bool m_splittable { false };
};

// Appends the pieces of text between separators; an empty text appends nothing.
void SplitText(const std::string& text, const std::string& separator, std::vector<std::string>& out);
PacketTime AddSecondsToTime(PacketTime time, int32_t seconds);
// Cuts a line at its last carriage return.
void CutAtLastCarriageReturn(std::string& line);
// The value of the leading decimal digits (0 when there are none), wrapping modulo 2^64.
uint64_t LeadingUInt64(const std::string& text);
