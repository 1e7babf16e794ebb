// Walks the wire entries of a contact entry (key, a zero byte, a two-byte big-endian length, the
// value) in order, joining the pieces of a long "user_data" value that the encoding split.
// The walk stops at the first entry that does not fit in the bytes. Keys and values point into
// the bytes walked, or into the reader for a joined value: both stay valid until the next step.
#pragma once

#include <string>
#include <string_view>

class ContactEntryReader {
public:
    explicit ContactEntryReader(std::string_view bytes) : m_bytes(bytes) { }

    // Moves to the next entry; false at the end or at a malformed entry.
    bool Next();
    std::string_view Key() const { return m_key; }
    std::string_view Value() const { return m_value; }
    // True when the walk stopped at bytes that do not form an entry.
    bool Malformed() const { return m_malformed; }

    // The entry at the position of any encoded map; false when it does not fit in the bytes.
    static bool EntryAt(std::string_view bytes, size_t at, std::string_view& key, std::string_view& value, size_t& next);

private:
    static bool IsUserData(std::string_view key) { return key.substr(0, 9) == "user_data"; }

    std::string_view m_bytes;
    size_t m_position { 0 };
    std::string_view m_key;
    std::string_view m_value;
    // The pieces of a split value, joined.
    std::string m_joined;
    bool m_malformed { false };
};
