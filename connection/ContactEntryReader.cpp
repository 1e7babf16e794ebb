#include "ContactEntryReader.h"

namespace {

constexpr size_t kLongestPiece = 65535;

}

bool ContactEntryReader::EntryAt(std::string_view bytes, size_t at, std::string_view& key, std::string_view& value,
                                 size_t& next)
{
    const size_t zero = bytes.find('\0', at);
    if (zero == std::string_view::npos || bytes.size() - zero < 3)
        return false;
    const size_t length = (size_t(uint8_t(bytes[zero + 1])) << 8) | uint8_t(bytes[zero + 2]);
    if (bytes.size() - (zero + 3) < length)
        return false;
    key = bytes.substr(at, zero - at);
    value = bytes.substr(zero + 3, length);
    next = zero + 3 + length;
    return true;
}

bool ContactEntryReader::Next()
{
    if (m_malformed || m_position >= m_bytes.size())
        return false;
    std::string_view key;
    std::string_view value;
    size_t next = 0;
    if (!EntryAt(m_bytes, m_position, key, value, next)) {
        m_malformed = true;
        return false;
    }
    m_key = key;
    m_value = value;
    m_position = next;
    if (!IsUserData(key))
        return true;
    // A value the encoding split goes on in the entries right after it with the same key.
    while (m_value.size() % kLongestPiece == 0 && m_position < m_bytes.size()) {
        std::string_view moreKey;
        std::string_view more;
        if (!EntryAt(m_bytes, m_position, moreKey, more, next) || moreKey != key)
            break;
        if (m_value.data() != m_joined.data())
            m_joined.assign(m_value);
        m_joined.append(more);
        m_value = m_joined;
        m_position = next;
        if (more.empty())
            break;
    }
    return true;
}
