#include "kernel/ResourceDirectory.h"

#include "kernel/DeviceText.h"

#include <elf.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <algorithm>

namespace platform {

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kEntry = 20;
constexpr uint64_t kLargestNames = 1 << 20;
constexpr uint64_t kLargestDirectory = 1 << 26;

uint16_t u16(const BYTE* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const BYTE* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}

// A counted text at `offset`; offset 0 means none.
bool text_at(const BYTE* block, size_t size, uint32_t offset, std::u16string& out)
{
    out.clear();
    if (offset == 0)
        return true;
    if (offset < kHeader || offset > size || size - offset < 2)
        return false;
    size_t n = u16(block + offset);
    if (n == 0 || (size - offset - 2) / 2 < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        out += static_cast<char16_t>(u16(block + offset + 2 + 2 * i));
    return true;
}

// Reads `n` bytes at `offset` of a file or a buffer; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t n, void* out)>;

template<typename Header, typename Section>
std::optional<std::pair<uint64_t, uint64_t>> find_section(const ReadAt& read)
{
    Header h;
    if (!read(0, sizeof h, &h) || h.e_shoff == 0 || h.e_shentsize != sizeof(Section) || h.e_shstrndx == SHN_UNDEF
        || h.e_shstrndx >= h.e_shnum)
        return std::nullopt;
    std::vector<Section> sections(h.e_shnum);
    if (!read(h.e_shoff, sections.size() * sizeof(Section), sections.data()))
        return std::nullopt;
    const Section& names = sections[h.e_shstrndx];
    if (names.sh_size > kLargestNames)
        return std::nullopt;
    std::vector<char> table(static_cast<size_t>(names.sh_size));
    if (!read(names.sh_offset, table.size(), table.data()))
        return std::nullopt;
    static const char wanted[] = ".rsrc";
    for (const Section& s : sections) {
        if (s.sh_name >= table.size() || table.size() - s.sh_name < sizeof wanted
            || std::memcmp(table.data() + s.sh_name, wanted, sizeof wanted) != 0)
            continue;
        if (s.sh_type == SHT_NOBITS || s.sh_size > kLargestDirectory)
            return std::nullopt;
        return std::make_pair(static_cast<uint64_t>(s.sh_offset), static_cast<uint64_t>(s.sh_size));
    }
    return std::nullopt;
}

std::optional<std::pair<uint64_t, uint64_t>> find_directory(const ReadAt& read)
{
    unsigned char ident[EI_NIDENT];
    if (!read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return find_section<Elf64_Ehdr, Elf64_Shdr>(read);
    if (ident[EI_CLASS] == ELFCLASS32)
        return find_section<Elf32_Ehdr, Elf32_Shdr>(read);
    return std::nullopt;
}

}

ResourceKey::ResourceKey(LPCWSTR given)
{
    if (IS_INTRESOURCE(given)) {
        id = static_cast<WORD>(reinterpret_cast<uintptr_t>(given));
    } else if (given[0] == u'#') {
        unsigned long n = 0;
        for (const WCHAR* p = given + 1; *p >= u'0' && *p <= u'9' && n <= 0xFFFF; ++p)
            n = n * 10 + static_cast<unsigned long>(*p - u'0');
        id = static_cast<WORD>(n);
    } else {
        text = given;
    }
}

bool ResourceKey::Matches(WORD other_id, const std::u16string& other_text) const
{
    if (!other_text.empty())
        return !text.empty() && EqualsIgnoringCase(text, other_text);
    return text.empty() && id == other_id;
}

std::optional<ResourceDirectory> ResourceDirectory::Parse(const BYTE* block, size_t size)
{
    if (!block || size < kHeader || std::memcmp(block, "YRS1", 4) != 0)
        return std::nullopt;
    size_t count = u32(block + 4);
    if (count > (size - kHeader) / kEntry)
        return std::nullopt;
    ResourceDirectory directory;
    directory.m_entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const BYTE* e = block + kHeader + i * kEntry;
        Entry entry;
        entry.type_id = u16(e);
        entry.name_id = u16(e + 2);
        uint32_t data = u32(e + 12);
        entry.size = u32(e + 16);
        if (!text_at(block, size, u32(e + 4), entry.type_name) || !text_at(block, size, u32(e + 8), entry.name_name)
            || data > size || size - data < entry.size)
            return std::nullopt;
        entry.data = block + data;
        directory.m_entries.push_back(std::move(entry));
    }
    return directory;
}

std::optional<std::pair<size_t, size_t>> ResourceDirectory::FindInFile(const BYTE* file, size_t size)
{
    auto where = find_directory([&](uint64_t offset, size_t n, void* out) {
        if (!file || offset > size || size - offset < n)
            return false;
        if (n > 0)
            std::memcpy(out, file + offset, n);
        return true;
    });
    if (!where)
        return std::nullopt;
    if (where->first > size || size - where->first < where->second)
        return std::nullopt;
    return std::make_pair(static_cast<size_t>(where->first), static_cast<size_t>(where->second));
}

const ResourceDirectory::Entry* ResourceDirectory::Find(LPCWSTR name, LPCWSTR type) const
{
    if (!name || !type)
        return nullptr;
    ResourceKey wanted_name(name);
    ResourceKey wanted_type(type);
    for (const Entry& e : m_entries)
        if (wanted_type.Matches(e.type_id, e.type_name) && wanted_name.Matches(e.name_id, e.name_name))
            return &e;
    return nullptr;
}

std::vector<const ResourceDirectory::Entry*> ResourceDirectory::OfType(LPCWSTR type) const
{
    std::vector<const Entry*> out;
    if (!type)
        return out;
    ResourceKey wanted(type);
    for (const Entry& e : m_entries)
        if (wanted.Matches(e.type_id, e.type_name))
            out.push_back(&e);
    return out;
}

std::optional<ResourceFile> ResourceFile::FromBytes(std::vector<BYTE> bytes)
{
    auto where = ResourceDirectory::FindInFile(bytes.data(), bytes.size());
    if (!where)
        return std::nullopt;
    ResourceFile file;
    file.m_bytes.assign(bytes.begin() + static_cast<ptrdiff_t>(where->first),
                        bytes.begin() + static_cast<ptrdiff_t>(where->first + where->second));
    file.m_directory = ResourceDirectory::Parse(file.m_bytes.data(), file.m_bytes.size());
    if (!file.m_directory)
        return std::nullopt;
    return file;
}

std::optional<ResourceFile> ResourceFile::Open(const std::string& host_path)
{
    // Only the headers and the directory are read: a program file is large, its icons small.
    std::ifstream in(host_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.seekg(0, std::ios::end);
    auto length = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    auto read = [&](uint64_t offset, size_t n, void* out) {
        if (offset > length || length - offset < n)
            return false;
        if (n == 0)
            return true;
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in.read(static_cast<char*>(out), static_cast<std::streamsize>(n)));
    };
    auto where = find_directory(read);
    if (!where)
        return std::nullopt;
    ResourceFile file;
    file.m_bytes.resize(static_cast<size_t>(where->second));
    if (!read(where->first, file.m_bytes.size(), file.m_bytes.data()))
        return std::nullopt;
    file.m_directory = ResourceDirectory::Parse(file.m_bytes.data(), file.m_bytes.size());
    if (!file.m_directory)
        return std::nullopt;
    return file;
}

}
