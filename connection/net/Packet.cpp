#include <net/Packet.h>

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
    , m_headers(other.m_headers.begin(), other.m_headers.begin() + static_cast<std::ptrdiff_t>(other.m_headerCount))
    , m_headerCount(other.m_headerCount)
    , m_headersFilled(other.m_headerCount)
    , m_headersSorted(other.m_headersSorted)
    , m_body(other.m_body)
    , m_splittable(other.m_splittable)
{
}

Packet& Packet::operator=(const Packet& other)
{
    m_command = other.m_command;
    if (this != &other) {
        m_headers.assign(other.m_headers.begin(), other.m_headers.begin() + static_cast<std::ptrdiff_t>(other.m_headerCount));
        m_headerCount = other.m_headerCount;
        m_headersFilled = m_headerCount;
        m_headersSorted = other.m_headersSorted;
    }
    m_body = other.m_body;
    m_splittable = other.m_splittable;
    return *this;
}

namespace {

// ASCII letters only, as the C locale folds them, without a library call per character.
char LowerAscii(char c)
{
    const bool upper = static_cast<unsigned char>(c - 'A') < 26;
    return static_cast<char>(c | (upper << 5));
}

// LowerAscii over a whole name, eight bytes at a time: every header of every packet passes here.
void LowerAsciiInto(std::string_view name, char* out)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, name.data() + i, sizeof bytes);
        // Per byte, without carries: the top bit says "at least 'A'" and "beyond 'Z'" of the low seven bits.
        const uint64_t low = bytes & ~kHigh;
        const uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3Full;
        const uint64_t beyondZ = low + 0x2525252525252525ull;
        const uint64_t upper = atLeastA & ~beyondZ & ~bytes & kHigh;
        bytes |= upper >> 2;
        std::memcpy(out + i, &bytes, sizeof bytes);
    }
    for (; i < name.size(); ++i)
        out[i] = LowerAscii(name[i]);
}

// Whether a stored (lower-case) name sorts before name lower-cased, without lowering a copy.
bool StoredNameBefore(std::string_view stored, std::string_view name)
{
    const size_t common = std::min(stored.size(), name.size());
    for (size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(stored[i]);
        const auto b = static_cast<unsigned char>(LowerAscii(name[i]));
        if (a != b)
            return a < b;
    }
    return stored.size() < name.size();
}

bool StoredNameIs(std::string_view stored, std::string_view name)
{
    return stored.size() == name.size()
        && std::ranges::equal(stored, name, {}, {}, [](char c) { return LowerAscii(c); });
}

}

const Packet::Header* Packet::FindHeader(std::string_view name) const
{
    const auto headers = Headers();
    // The names of the protocol are short: lowered once here, they are compared as stored.
    char lowered[32];
    if (name.size() <= sizeof lowered) {
        LowerAsciiInto(name, lowered);
        const std::string_view key(lowered, name.size());
        // A packet's usual handful is walked: a length compare rules most out without a call
        // to memcmp, where a binary search calls it at every step.
        if (headers.size() <= kWalkedHeaders) {
            for (const Header& header : headers) {
                if (header.first.size() == key.size() && std::memcmp(header.first.data(), key.data(), key.size()) == 0)
                    return &header;
            }
            return nullptr;
        }
        const auto it = std::ranges::lower_bound(headers, key, {}, [](const Header& header) { return std::string_view(header.first); });
        return it != headers.end() && it->first == key ? &*it : nullptr;
    }
    const auto it = std::ranges::partition_point(headers, [name](const Header& header) {
        return StoredNameBefore(header.first, name);
    });
    return it != headers.end() && StoredNameIs(it->first, name) ? &*it : nullptr;
}

std::string Packet::GetHeader(std::string_view name) const
{
    const Header* header = FindHeader(name);
    return header ? header->second : std::string();
}

std::string_view Packet::GetHeaderView(std::string_view name) const
{
    const Header* header = FindHeader(name);
    return header ? std::string_view(header->second) : std::string_view();
}

int32_t Packet::GetHeaderInt(std::string_view name) const
{
    // Read as atoi reads, but a value beyond 32 bits saturates: wrapped, a hostile count could
    // turn into a plausible one.
    const Header* header = FindHeader(name);
    const long long value = header ? std::strtoll(header->second.c_str(), nullptr, 10) : 0;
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

uint64_t Packet::GetHeaderUInt64(std::string_view name) const
{
    const Header* header = FindHeader(name);
    return header ? LeadingUInt64(header->second) : 0;
}

bool Packet::HasHeader(std::string_view name) const
{
    return FindHeader(name) != nullptr;
}

void Packet::SetHeader(std::string_view name, std::string_view value)
{
    NewHeader(name, value);
    PlaceLastHeader();
}

Packet::Header& Packet::NewHeader(std::string_view name, std::string_view value)
{
    Header& header = NewHeader();
    // Lowered as it is copied: one pass over the name.
    header.first.resize(name.size());
    LowerAsciiInto(name, header.first.data());
    header.second.assign(value);
    return header;
}

// The next header entry: a spare one, whose strings already have room, or a new one.
Packet::Header& Packet::NewHeader()
{
    if (m_headerCount == m_headers.size()) {
        // Room for a packet's usual headers at once, rather than growing (and moving) them one by one.
        if (m_headers.empty())
            m_headers.reserve(kSpareHeaders / 2);
        m_headers.emplace_back();
    }
    m_headersFilled = std::max(m_headersFilled, m_headerCount + 1);
    return m_headers[m_headerCount++];
}

// Moves the header just set to its place by name, or gives its value to the header of that name.
void Packet::PlaceLastHeader()
{
    const auto begin = m_headers.begin();
    const auto last = begin + static_cast<std::ptrdiff_t>(m_headerCount - 1);
    // Headers mostly come in name order: a name after the last one stays where it is.
    if (last == begin || (last - 1)->first < last->first)
        return;
    const auto at = std::ranges::lower_bound(begin, last, last->first, {}, &Header::first);
    if (at->first == last->first) {
        at->second.swap(last->second);
        --m_headerCount;
        return;
    }
    std::rotate(at, last, last + 1);
}

const Packet::Header& Packet::AppendHeader(std::string_view name, std::string_view value)
{
    const Header& header = NewHeader(name, value);
    // The new name is lower-case already; compared as stored names are, with the one before it.
    if (m_headerCount > 1 && !StoredNameBefore(m_headers[m_headerCount - 2].first, header.first))
        m_headersSorted = false;
    return header;
}

void Packet::SortHeaders()
{
    if (m_headersSorted)
        return;
    // One sort, so a peer's flood of headers in any order costs n log n; stable, so the last
    // header of a name comes last among its equals and is the one kept.
    const auto begin = m_headers.begin();
    std::ranges::stable_sort(begin, begin + static_cast<std::ptrdiff_t>(m_headerCount), {}, &Header::first);
    size_t kept = 0;
    for (size_t i = 0; i < m_headerCount; ++i) {
        if (i + 1 < m_headerCount && m_headers[i + 1].first == m_headers[i].first)
            continue;
        // Swapped, not moved: the dropped entry stays as a spare with its room.
        if (kept != i)
            std::swap(m_headers[kept], m_headers[i]);
        ++kept;
    }
    m_headerCount = kept;
    m_headersSorted = true;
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
    Header& header = NewHeader();
    header.first = std::move(name);
    header.second = std::move(value);
    PlaceLastHeader();
}

void Packet::ClearHeaders()
{
    m_headerCount = 0;
    m_headersSorted = true;
}

void Packet::Clear()
{
    m_command.clear();
    ClearHeaders();
    if (m_headers.size() > kSpareHeaders)
        m_headers.resize(kSpareHeaders);
    // A long name or value is let go: the room kept stays that of ordinary headers.
    for (size_t i = 0; i < std::min(m_headersFilled, m_headers.size()); ++i) {
        Header& spare = m_headers[i];
        if (spare.first.capacity() > kSpareText)
            std::string().swap(spare.first);
        if (spare.second.capacity() > kSpareText)
            std::string().swap(spare.second);
    }
    m_headersFilled = 0;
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
    for (const auto& [name, value] : Headers()) {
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
            AppendHeader(line, line);
            continue;
        }
        size_t valueStart = colon + 1;
        if (valueStart < line.size() && line[valueStart] == ' ')
            ++valueStart;
        AppendHeader(line.substr(0, colon), line.substr(valueStart));
    }
    SortHeaders();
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
