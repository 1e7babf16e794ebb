#include "DataMap.h"

#include <cstring>
#include <tuple>
#include <utility>

namespace {

unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}

bool DataMap::KeyLess::operator()(std::string_view a, std::string_view b) const
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    // Equal bytes fold equal: a common prefix is skipped a word at a time, and only a difference
    // needs folding.
    size_t i = 0;
    for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
        uint64_t wordA = 0;
        uint64_t wordB = 0;
        std::memcpy(&wordA, a.data() + i, sizeof wordA);
        std::memcpy(&wordB, b.data() + i, sizeof wordB);
        if (wordA != wordB)
            break;
    }
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        unsigned char ca = FoldAscii(static_cast<unsigned char>(a[i]));
        unsigned char cb = FoldAscii(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

const std::string* DataMap::Find(std::string_view key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

void DataMap::Set(std::string_view key, std::string_view value)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        m_entries.emplace(std::string(key), std::string(value));
    else
        it->second.assign(value.data(), value.size());
}

void DataMap::Remove(std::string_view key)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (it == m_cursor) {
        m_cursor = m_entries.erase(it);
        m_cursorMoved = true;
        return;
    }
    m_entries.erase(it);
}

void DataMap::Clear()
{
    m_entries.clear();
    m_cursor = m_entries.end();
    m_cursorMoved = false;
}

bool DataMap::Parse(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return true;
    if (!bytes)
        return false;
    const uint8_t* pos = bytes;
    const uint8_t* end = bytes + length;
    std::string* previous = nullptr;
    std::string_view previousKey;
    while (pos < end) {
        // An empty key ends the map; whatever follows is not ours.
        if (*pos == 0)
            return true;
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(pos, 0, static_cast<size_t>(end - pos)));
        if (!zero || end - zero < 3)
            return false;
        size_t valueLength = (static_cast<size_t>(zero[1]) << 8) | zero[2];
        const uint8_t* value = zero + 3;
        if (static_cast<size_t>(end - value) < valueLength)
            return false;
        std::string_view key(reinterpret_cast<const char*>(pos), static_cast<size_t>(zero - pos));
        std::string_view bytesOfValue(reinterpret_cast<const char*>(value), valueLength);
        // A repeated key (exact bytes) is the next chunk of a value longer than one entry holds.
        if (previous && key == previousKey) {
            previous->append(bytesOfValue);
        } else {
            // Encodings come in key order: most keys go after the last entry, which the hint
            // checks with one comparison. A key already there keeps its spelling and takes the
            // new value.
            const size_t before = m_entries.size();
            auto it = m_entries.emplace_hint(m_entries.end(), std::piecewise_construct, std::forward_as_tuple(key),
                std::forward_as_tuple(bytesOfValue));
            if (m_entries.size() == before)
                it->second.assign(bytesOfValue);
            previous = &it->second;
        }
        previousKey = key;
        pos = value + valueLength;
    }
    return true;
}

size_t DataMap::EncodedLength() const
{
    size_t total = 0;
    for (const auto& [key, value] : m_entries) {
        size_t chunks = value.empty() ? 1 : (value.size() + MaxChunk - 1) / MaxChunk;
        total += chunks * (key.size() + 3) + value.size();
    }
    return total;
}

void DataMap::EncodeInto(uint8_t* out) const
{
    for (const auto& [key, value] : m_entries) {
        size_t offset = 0;
        do {
            size_t chunk = value.size() - offset < MaxChunk ? value.size() - offset : MaxChunk;
            std::memcpy(out, key.data(), key.size());
            out += key.size();
            *out++ = 0;
            *out++ = static_cast<uint8_t>(chunk >> 8);
            *out++ = static_cast<uint8_t>(chunk & 0xFF);
            if (chunk)
                std::memcpy(out, value.data() + offset, chunk);
            out += chunk;
            offset += chunk;
        } while (offset < value.size());
    }
}

std::string DataMap::Encode() const
{
    std::string out(EncodedLength(), '\0');
    EncodeInto(reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

const DataMap::Entries::value_type* DataMap::EnumBegin()
{
    m_cursor = m_entries.begin();
    m_cursorMoved = false;
    return m_cursor == m_entries.end() ? nullptr : &*m_cursor;
}

const DataMap::Entries::value_type* DataMap::EnumNext()
{
    if (m_cursorMoved)
        m_cursorMoved = false;
    else if (m_cursor != m_entries.end())
        ++m_cursor;
    return m_cursor == m_entries.end() ? nullptr : &*m_cursor;
}
