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
    // A header as stored: views into the packet, valid until its headers change or it is moved.
    using Header = std::pair<std::string_view, std::string_view>;

    Packet() = default;
    explicit Packet(std::string command);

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
    void SetHeaderRaw(std::string_view name, std::string_view value);
    void ClearHeaders();

private:
    // Where a header's name and value lie in m_text: offsets, so a copied or moved packet's
    // headers read from its own text.
    struct Entry {
        uint32_t name;
        uint32_t nameLength;
        uint32_t value;
        uint32_t valueLength;
    };
    static Header HeaderAt(const Entry& entry, const char* text)
    {
        return { { text + entry.name, entry.nameLength }, { text + entry.value, entry.valueLength } };
    }

public:
    // The headers in order, each read as a Header.
    class HeaderList {
    public:
        class Iterator {
        public:
            using value_type = Header;
            using difference_type = std::ptrdiff_t;
            Iterator() = default;
            Iterator(const Entry* entry, const char* text) : m_entry(entry), m_text(text) { }
            Header operator*() const { return HeaderAt(*m_entry, m_text); }
            Iterator& operator++()
            {
                ++m_entry;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++m_entry;
                return before;
            }
            bool operator==(const Iterator& other) const { return m_entry == other.m_entry; }

        private:
            const Entry* m_entry { nullptr };
            const char* m_text { nullptr };
        };
        HeaderList(std::span<const Entry> entries, const char* text) : m_entries(entries), m_text(text) { }
        Iterator begin() const { return { m_entries.data(), m_text }; }
        Iterator end() const { return { m_entries.data() + m_entries.size(), m_text }; }
        size_t size() const { return m_entries.size(); }
        Header operator[](size_t i) const { return HeaderAt(m_entries[i], m_text); }

    private:
        std::span<const Entry> m_entries;
        const char* m_text;
    };
    // Sorted by name, each name once.
    HeaderList Headers() const { return { m_entries, m_text.data() }; }

    // For a reader filling the packet from the wire: headers appended in arrival order, then
    // sorted once by SortHeaders, a later one of a name replacing an earlier. Until then lookups
    // and Headers() do not see the appended headers in order.
    Header AppendHeader(std::string_view name, std::string_view value);
    // A "name: value" line, split at its first colon; one space after the colon is not part of
    // the value. False, and nothing kept, for a line without a colon.
    bool AppendHeaderLine(std::string_view line, Header& header);
    void SortHeaders();

    // The wire text; sets "Content-Length" when the body is not empty.
    std::string Serialize();
    // Fills the packet from an HTTP reply text. Returns -1 when a line end is missing, else the
    // number of bytes after this packet (negative when the body is incomplete), 0 without length.
    int32_t Parse(const std::string& text);

    // Empties the packet; its room for headers is kept for the next ones, so a packet filled
    // again and again (as the reader's is) does not allocate per packet.
    void Clear();

private:
    const Entry* FindHeader(std::string_view name) const;
    std::string_view NameOf(const Entry& entry) const { return { m_text.data() + entry.name, entry.nameLength }; }
    // Appends bytes to m_text, lower-cased or as they are; returns where they start.
    uint32_t Store(std::string_view bytes);
    uint32_t StoreLowered(std::string_view name);
    void PutHeader(std::string_view name, std::string_view value, bool lowered);
    void AddEntry(uint32_t name, size_t nameLength, uint32_t value, size_t valueLength);
    // Marks the headers unsorted when the name just appended does not follow the one before.
    void NoteAppendedName(std::string_view name);
    // Puts the entry just appended in its place by name, or gives its value to the entry of that name.
    void PlaceLastHeader();
    // Drops the text no entry points to once it outweighs the rest.
    void DropUnusedText();
    // Enough for any packet of the protocol; a flood of headers, or a long one, is not kept.
    static constexpr size_t kSpareHeaders = 16;
    static constexpr size_t kSpareText = 4096;
    // Up to this many headers a lookup walks them rather than searching.
    static constexpr size_t kWalkedHeaders = 16;

    std::string m_command;
    // Every header's name and value; names are stored lower-cased except those set raw.
    std::string m_text;
    std::vector<Entry> m_entries;
    // Bytes of m_text that no entry points to any more: values replaced, duplicates dropped.
    size_t m_unusedText { 0 };
    // Whether appended headers are still in strictly rising name order.
    bool m_headersSorted { true };
    std::string m_body;
    bool m_splittable { false };
};

// A number as strtoll reads it: leading blanks, a sign, then the leading digits (none reads as
// 0); a magnitude beyond 64 bits reads as UINT64_MAX.
struct SignedMagnitude {
    bool negative { false };
    uint64_t magnitude { 0 };
};
SignedMagnitude ReadSignedMagnitude(std::string_view text);

// Appends the pieces of text between separators; an empty text appends nothing.
void SplitText(const std::string& text, const std::string& separator, std::vector<std::string>& out);
PacketTime AddSecondsToTime(PacketTime time, int32_t seconds);
// Cuts a line at its last carriage return.
void CutAtLastCarriageReturn(std::string& line);
// The value of the leading decimal digits (0 when there are none), wrapping modulo 2^64.
uint64_t LeadingUInt64(std::string_view text);
// A header value as GetHeaderInt reads it.
int32_t HeaderInt(std::string_view text);
