#include <net/Packet.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

Packet::Packet(std::string command)
    : m_command(std::move(command))
{
}

namespace {

// ASCII letters only, as the C locale folds them, without a library call per character.
char LowerAscii(char c)
{
    const bool upper = static_cast<unsigned char>(c - 'A') < 26;
    return static_cast<char>(c | (upper << 5));
}

// Eight bytes as a number whose lowest byte is the first, whatever the machine's order.
uint64_t LoadEight(const char* in)
{
    uint64_t bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

uint32_t LoadFour(const char* in)
{
    uint32_t bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap32(bytes);
    return bytes;
}

void StoreEight(uint64_t bytes, char* out)
{
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    std::memcpy(out, &bytes, sizeof bytes);
}

constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t kLow = ~kHigh;

// LowerAscii of eight bytes at once.
uint64_t LowerEight(uint64_t bytes)
{
    // Per byte, without carries: the top bit says "at least 'A'" and "beyond 'Z'" of the low seven bits.
    const uint64_t low = bytes & kLow;
    const uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3Full;
    const uint64_t beyondZ = low + 0x2525252525252525ull;
    const uint64_t upper = atLeastA & ~beyondZ & ~bytes & kHigh;
    return bytes | (upper >> 2);
}

// The top bit of each byte of bytes that equals c, and no other bit.
uint64_t BytesEqual(uint64_t bytes, char c)
{
    const uint64_t x = bytes ^ (0x0101010101010101ull * static_cast<unsigned char>(c));
    return ~(((x & kLow) + kLow) | x | kLow);
}

// LowerAscii over a whole name, eight bytes at a time: every header of every packet passes here.
void LowerAsciiInto(std::string_view name, char* out)
{
    const size_t size = name.size();
    if (size < 8) {
        for (size_t i = 0; i < size; ++i)
            out[i] = LowerAscii(name[i]);
        return;
    }
    for (size_t i = 0; i + 8 < size; i += 8)
        StoreEight(LowerEight(LoadEight(name.data() + i)), out + i);
    // The last eight bytes, again in part when the size is no multiple of eight: lowering a
    // lowered byte keeps it.
    StoreEight(LowerEight(LoadEight(name.data() + size - 8)), out + size - 8);
}

// Finds the first colon of line and writes the bytes before it lowered to out, in one pass
// sixteen or eight bytes at a time; out holds a copy of line. npos when there is no colon.
size_t LowerNameBeforeColon(std::string_view line, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Most header lines hold their colon in the first sixteen bytes.
    for (; i + 16 <= line.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        const auto colons = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))));
        // Signed compares: a byte from 0x80 on is below 'A' and so no letter.
        __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
        const int colon = colons == 0 ? 16 : std::countr_zero(colons);
        const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        upper = _mm_and_si128(upper, _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(colon))));
        const __m128i lowered = _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lowered);
        if (colons != 0)
            return i + static_cast<size_t>(colon);
    }
#endif
    for (; i + 8 <= line.size(); i += 8) {
        const uint64_t bytes = LoadEight(line.data() + i);
        const uint64_t colons = BytesEqual(bytes, ':');
        if (colons == 0) {
            StoreEight(LowerEight(bytes), out + i);
            continue;
        }
        // Lowered below the first colon, as they are from it on; a colon is no letter.
        const uint64_t before = (colons & (~colons + 1)) - 1;
        StoreEight((LowerEight(bytes) & before) | (bytes & ~before), out + i);
        return i + static_cast<size_t>(std::countr_zero(colons)) / 8;
    }
    for (; i < line.size(); ++i) {
        if (line[i] == ':')
            return i;
        out[i] = LowerAscii(line[i]);
    }
    return std::string_view::npos;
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

// Byte order, as a string compare gives it, eight bytes at a time and without a call.
inline bool NameBefore(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        // The first byte made the highest, so the numbers compare as the bytes do.
        const uint64_t x = __builtin_bswap64(LoadEight(a.data() + i));
        const uint64_t y = __builtin_bswap64(LoadEight(b.data() + i));
        if (x != y)
            return x < y;
    }
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// The first bytes of a name, up to eight, with zeros after a shorter one's.
uint64_t HeadOf(std::string_view name)
{
    const char* in = name.data();
    const size_t size = name.size();
    if (size >= 8)
        return LoadEight(in);
    // Bytes read twice where pieces overlap are the same, so or-ing them in keeps them.
    if (size >= 4)
        return LoadFour(in) | uint64_t(LoadFour(in + size - 4)) << (8 * (size - 4));
    if (size == 0)
        return 0;
    const auto byte = [in](size_t i) { return uint64_t(static_cast<unsigned char>(in[i])) << (8 * i); };
    return byte(0) | byte(size / 2) | byte(size - 1);
}

// Whether a stored name is name lower-cased, eight bytes at a time, without lowering a copy.
bool StoredNameIs(std::string_view stored, std::string_view name)
{
    const size_t size = name.size();
    if (stored.size() != size)
        return false;
    if (size >= 8) {
        for (size_t i = 0; i + 8 < size; i += 8) {
            if (LoadEight(stored.data() + i) != LowerEight(LoadEight(name.data() + i)))
                return false;
        }
        return LoadEight(stored.data() + size - 8) == LowerEight(LoadEight(name.data() + size - 8));
    }
    return HeadOf(stored) == LowerEight(HeadOf(name));
}

}

const Packet::Entry* Packet::FindHeader(std::string_view name) const
{
    const std::span<const Entry> entries(m_entries);
    // A packet's usual handful is walked: a length compare rules most out, and the one left is
    // compared lowering the name as it goes, with no copy of it and no call.
    if (entries.size() <= kWalkedHeaders) {
        for (const Entry& entry : entries) {
            if (entry.nameLength == name.size() && StoredNameIs(NameOf(entry), name))
                return &entry;
        }
        return nullptr;
    }
    // The names of the protocol are short: lowered once here, they are searched for as stored.
    char lowered[32];
    if (name.size() <= sizeof lowered) {
        LowerAsciiInto(name, lowered);
        const std::string_view key(lowered, name.size());
        const auto it = std::ranges::lower_bound(entries, key, {}, [this](const Entry& entry) { return NameOf(entry); });
        return it != entries.end() && NameOf(*it) == key ? &*it : nullptr;
    }
    const auto it = std::ranges::partition_point(entries, [this, name](const Entry& entry) {
        return StoredNameBefore(NameOf(entry), name);
    });
    return it != entries.end() && StoredNameIs(NameOf(*it), name) ? &*it : nullptr;
}

std::string Packet::GetHeader(std::string_view name) const
{
    return std::string(GetHeaderView(name));
}

std::string_view Packet::GetHeaderView(std::string_view name) const
{
    const Entry* entry = FindHeader(name);
    return entry ? HeaderAt(*entry, m_text.data()).second : std::string_view();
}

SignedMagnitude ReadSignedMagnitude(std::string_view text)
{
    SignedMagnitude number;
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    if (at == text.size())
        return number;
    if (text[at] == '+' || text[at] == '-')
        number.negative = text[at++] == '-';
    const std::errc error = std::from_chars(text.data() + at, text.data() + text.size(), number.magnitude).ec;
    if (error == std::errc::invalid_argument)
        number.magnitude = 0;
    else if (error == std::errc::result_out_of_range)
        number.magnitude = UINT64_MAX;
    return number;
}

int32_t Packet::GetHeaderInt(std::string_view name) const
{
    return HeaderInt(GetHeaderView(name));
}

int32_t HeaderInt(std::string_view text)
{
    // Read as atoi reads, but a value beyond 32 bits saturates: wrapped, a hostile count could
    // turn into a plausible one.
    const SignedMagnitude number = ReadSignedMagnitude(text);
    const uint64_t limit = number.negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX);
    const int64_t magnitude = static_cast<int64_t>(std::min(number.magnitude, limit));
    return static_cast<int32_t>(number.negative ? -magnitude : magnitude);
}

uint64_t LeadingUInt64(std::string_view text)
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
    return LeadingUInt64(GetHeaderView(name));
}

bool Packet::HasHeader(std::string_view name) const
{
    return FindHeader(name) != nullptr;
}

uint32_t Packet::Store(std::string_view bytes)
{
    const auto at = static_cast<uint32_t>(m_text.size());
    m_text.append(bytes);
    return at;
}

uint32_t Packet::StoreLowered(std::string_view name)
{
    const auto at = static_cast<uint32_t>(m_text.size());
    m_text.resize(at + name.size());
    LowerAsciiInto(name, m_text.data() + at);
    return at;
}

void Packet::SetHeader(std::string_view name, std::string_view value)
{
    PutHeader(name, value, true);
}

void Packet::SetHeaderRaw(std::string_view name, std::string_view value)
{
    PutHeader(name, value, false);
}

void Packet::PutHeader(std::string_view name, std::string_view value, bool lowered)
{
    // A name or value read from this packet's own text would move as that text grows.
    const auto inText = [this](std::string_view bytes) {
        return !bytes.empty() && !std::less<>()(bytes.data(), m_text.data())
            && std::less<>()(bytes.data(), m_text.data() + m_text.size());
    };
    if (inText(name) || inText(value)) {
        PutHeader(std::string(name), std::string(value), lowered);
        return;
    }
    const uint32_t at = lowered ? StoreLowered(name) : Store(name);
    AddEntry(at, name.size(), Store(value), value.size());
    PlaceLastHeader();
}

void Packet::PlaceLastHeader()
{
    const auto begin = m_entries.begin();
    const auto last = m_entries.end() - 1;
    // Headers mostly come in name order: a name after the last one stays where it is.
    if (last == begin || NameOf(*(last - 1)) < NameOf(*last))
        return;
    const auto at = std::ranges::lower_bound(begin, last, NameOf(*last), {}, [this](const Entry& entry) { return NameOf(entry); });
    if (NameOf(*at) != NameOf(*last)) {
        std::rotate(at, last, last + 1);
        return;
    }
    // The name is set again. The new entry's name and value are the last bytes of the text: the
    // value goes into the old one's room when it fits, else over the new name, so a packet whose
    // header is set over and over does not grow.
    const char* value = m_text.data() + last->value;
    size_t end = last->name;
    if (last->valueLength <= at->valueLength) {
        std::memmove(m_text.data() + at->value, value, last->valueLength);
        m_unusedText += at->valueLength - last->valueLength;
    } else {
        std::memmove(m_text.data() + last->name, value, last->valueLength);
        m_unusedText += at->valueLength;
        at->value = last->name;
        end += last->valueLength;
    }
    at->valueLength = last->valueLength;
    m_text.resize(end);
    m_entries.pop_back();
    DropUnusedText();
}

void Packet::DropUnusedText()
{
    if (m_unusedText <= kSpareText || m_unusedText <= m_text.size() / 2)
        return;
    std::string text;
    text.reserve(m_text.size() - m_unusedText);
    for (Entry& entry : m_entries) {
        const auto name = static_cast<uint32_t>(text.size());
        text.append(m_text, entry.name, entry.nameLength);
        const auto value = static_cast<uint32_t>(text.size());
        text.append(m_text, entry.value, entry.valueLength);
        entry.name = name;
        entry.value = value;
    }
    m_text.swap(text);
    m_unusedText = 0;
}

// Names appended are lower-case already, so compared as they stand with the one before.
inline void Packet::NoteAppendedName(std::string_view name)
{
    if (m_entries.size() > 1 && !NameBefore(NameOf(m_entries[m_entries.size() - 2]), name))
        m_headersSorted = false;
}

Packet::Header Packet::AppendHeader(std::string_view name, std::string_view value)
{
    const uint32_t at = StoreLowered(name);
    AddEntry(at, name.size(), Store(value), value.size());
    const Header header = HeaderAt(m_entries.back(), m_text.data());
    NoteAppendedName(header.first);
    return header;
}

bool Packet::AppendHeaderLine(std::string_view line, Header& header)
{
    // The line is stored whole, then its name lowered over the copy: read from the line, not
    // from bytes just written, which the processor would have to wait for.
    const uint32_t at = Store(line);
    char* stored = m_text.data() + at;
    const size_t colon = LowerNameBeforeColon(line, stored);
    if (colon == std::string_view::npos) {
        m_text.resize(at);
        return false;
    }
    size_t valueStart = colon + 1;
    if (valueStart < line.size() && line[valueStart] == ' ')
        ++valueStart;
    AddEntry(at, colon, static_cast<uint32_t>(at + valueStart), line.size() - valueStart);
    // Made here from what is known, not read back from the entry just stored.
    header = { { stored, colon }, { stored + valueStart, line.size() - valueStart } };
    NoteAppendedName(header.first);
    return true;
}

void Packet::AddEntry(uint32_t name, size_t nameLength, uint32_t value, size_t valueLength)
{
    m_entries.push_back({ name, static_cast<uint32_t>(nameLength), value, static_cast<uint32_t>(valueLength) });
}

void Packet::SortHeaders()
{
    if (m_headersSorted)
        return;
    // One sort, so a peer's flood of headers in any order costs n log n; stable, so the last
    // header of a name comes last among its equals and is the one kept.
    std::ranges::stable_sort(m_entries, {}, [this](const Entry& entry) { return NameOf(entry); });
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i + 1 < m_entries.size() && NameOf(m_entries[i + 1]) == NameOf(m_entries[i])) {
            m_unusedText += m_entries[i].nameLength + m_entries[i].valueLength;
            continue;
        }
        m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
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

void Packet::ClearHeaders()
{
    m_entries.clear();
    m_text.clear();
    m_unusedText = 0;
    m_headersSorted = true;
}

void Packet::Clear()
{
    m_command.clear();
    ClearHeaders();
    // A flood of headers, or a long one, is let go: the room kept stays that of ordinary packets.
    if (m_entries.capacity() > kSpareHeaders)
        std::vector<Entry>().swap(m_entries);
    if (m_text.capacity() > kSpareText)
        std::string().swap(m_text);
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
        Header header;
        if (!AppendHeaderLine(line, header))
            AppendHeader(line, line);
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
