#include "Packet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

Packet::Packet(std::string command)
    : m_command(std::move(command))
{
}

Packet::Packet(const Packet& other)
    : m_command(other.m_command)
    , m_headers(other.m_headers)
    , m_body(other.m_body)
    , m_splittable(other.m_splittable)
{
}

Packet& Packet::operator=(const Packet& other)
{
    m_command = other.m_command;
    m_headers = other.m_headers;
    m_body = other.m_body;
    m_splittable = other.m_splittable;
    return *this;
}

namespace {

// ASCII letters only, as the C locale folds them, without a library call per character.
void LowerInPlace(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    }
}

}

std::string Packet::Lower(std::string_view name)
{
    std::string lower(name);
    LowerInPlace(lower);
    return lower;
}

std::string Packet::GetHeader(const std::string& name) const
{
    auto it = m_headers.find(Lower(name));
    return it == m_headers.end() ? std::string() : it->second;
}

int32_t Packet::GetHeaderInt(const std::string& name) const
{
    // Read as atoi reads, but a value beyond 32 bits saturates: wrapped, a hostile count could
    // turn into a plausible one.
    const long long value = std::strtoll(GetHeader(name).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

uint64_t LeadingUInt64(const std::string& text)
{
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

uint64_t Packet::GetHeaderUInt64(const std::string& name) const
{
    return LeadingUInt64(GetHeader(name));
}

bool Packet::HasHeader(const std::string& name) const
{
    return m_headers.count(Lower(name)) != 0;
}

void Packet::SetHeader(std::string_view name, std::string_view value)
{
    HeaderMap::node_type entry = TakeEntry();
    entry.key().assign(name);
    LowerInPlace(entry.key());
    entry.mapped().assign(value);
    // Headers mostly come in name order (the wire carries them sorted): a name after the last
    // one goes in behind it with one comparison, any other is searched for.
    auto position = m_headers.insert(m_headers.end(), std::move(entry));
    if (entry) {
        // The name was there already: it takes the new value.
        position->second.swap(entry.mapped());
        KeepEntry(std::move(entry));
    }
}

// A header entry kept by Clear, whose strings already have room, or a new one.
Packet::HeaderMap::node_type Packet::TakeEntry()
{
    if (!m_spareHeaders.empty()) {
        HeaderMap::node_type entry = std::move(m_spareHeaders.back());
        m_spareHeaders.pop_back();
        return entry;
    }
    HeaderMap one;
    one.emplace();
    return one.extract(one.begin());
}

void Packet::KeepEntry(HeaderMap::node_type entry)
{
    // A long name or value is let go: the room kept stays that of ordinary headers.
    if (m_spareHeaders.size() < kSpareHeaders && entry.key().capacity() <= kSpareText
        && entry.mapped().capacity() <= kSpareText)
        m_spareHeaders.push_back(std::move(entry));
}

void Packet::SetHeaderInt(const std::string& name, int32_t value)
{
    SetHeader(name, std::to_string(value));
}

void Packet::SetHeaderUInt64(const std::string& name, uint64_t value)
{
    SetHeader(name, std::to_string(value));
}

void Packet::SetHeaderRaw(std::string name, std::string value)
{
    m_headers[std::move(name)] = std::move(value);
}

void Packet::Clear()
{
    m_command.clear();
    while (!m_headers.empty() && m_spareHeaders.size() < kSpareHeaders)
        KeepEntry(m_headers.extract(m_headers.begin()));
    m_headers.clear();
    m_body.clear();
}

std::string Packet::Serialize()
{
    if (!m_body.empty())
        SetHeaderInt("Content-Length", static_cast<int32_t>(m_body.size()));
    std::string out;
    out.reserve(m_command.size() + 64 + m_body.size());
    out += m_command;
    out += '\n';
    for (const auto& [name, value] : m_headers) {
        if (value.empty())
            continue;
        out += name;
        out += ": ";
        out += value;
        out += '\n';
    }
    out += '\n';
    out += m_body;
    return out;
}

void CutAtLastCarriageReturn(std::string& line)
{
    if (const void* cr = memrchr(line.data(), '\r', line.size()))
        line.resize(static_cast<size_t>(static_cast<const char*>(cr) - line.data()));
}

int32_t Packet::Parse(const std::string& text)
{
    Clear();
    size_t n = 0;
    bool first = true;
    for (;;) {
        size_t end = text.find('\n', n);
        if (end == std::string::npos)
            return -1;
        std::string line = text.substr(n, end - n);
        n = end + 1;
        CutAtLastCarriageReturn(line);
        if (first) {
            m_command = line;
            first = false;
            continue;
        }
        if (line.empty())
            break;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            SetHeader(line, line);
            continue;
        }
        size_t valueStart = colon + 1;
        if (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        SetHeader(line.substr(0, colon), line.substr(valueStart));
    }
    // A negative length is taken as absent: the body is the rest of the text.
    int64_t length = HasHeader("Content-Length") ? GetHeaderInt("Content-Length") : -1;
    if (length < 0) {
        m_body = text.substr(n);
        return 0;
    }
    size_t available = text.size() - n;
    m_body = text.substr(n, static_cast<size_t>(length) < available ? static_cast<size_t>(length) : available);
    return static_cast<int32_t>(static_cast<int64_t>(text.size()) - length - static_cast<int64_t>(n));
}

void SplitText(const std::string& text, const std::string& separator, std::vector<std::string>& out)
{
    if (text.empty())
        return;
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

PacketTime AddSecondsToTime(PacketTime time, int32_t seconds)
{
    time.seconds += seconds;
    return time;
}
