// The system's general record: text keys, matched without regard to ASCII case, mapped to
// byte strings, with the compact encoding that travels in packets and nests inside values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class DataMap {
public:
    // Keys compare byte by byte with ASCII upper case folded to lower; a prefix sorts first.
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Entries = std::map<std::string, std::string, KeyLess>;

    // Longest value one encoded entry can carry; longer values go out as several entries.
    static constexpr size_t MaxChunk = 0xFFFF;

    DataMap() = default;
    // A copy would share the enumeration cursor's place, pointing into the other map's entries.
    DataMap(const DataMap&) = delete;
    DataMap& operator=(const DataMap&) = delete;

    const std::string* Find(std::string_view key) const;
    void Set(std::string_view key, std::string_view value);
    void Remove(std::string_view key);
    void Clear();
    size_t Count() const { return m_entries.size(); }
    const Entries& AllEntries() const { return m_entries; }

    // Merges the decoded entries of [bytes, bytes + length); false for malformed input, with
    // the entries read before the fault kept.
    bool Parse(const uint8_t* bytes, size_t length);
    bool Parse(std::string_view bytes) { return Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }
    size_t EncodedLength() const;
    void EncodeInto(uint8_t* out) const;
    std::string Encode() const;

    // The one shared enumeration cursor; null at the end.
    const Entries::value_type* EnumBegin();
    const Entries::value_type* EnumNext();

private:
    Entries m_entries;
    Entries::iterator m_cursor { m_entries.end() };
    // Set when the entry under the cursor was removed and the cursor already moved past it.
    bool m_cursorMoved { false };
};
