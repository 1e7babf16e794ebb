#include "kernel/ModuleSections.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

constexpr uint64_t kLargestNames = 1 << 20;

template<typename Header, typename Section>
std::optional<std::pair<uint64_t, uint64_t>> find_section(const ReadAt& read, const char* wanted, uint64_t largest)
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
    const size_t length = std::strlen(wanted) + 1;
    for (const Section& s : sections) {
        if (s.sh_name >= table.size() || table.size() - s.sh_name < length
            || std::memcmp(table.data() + s.sh_name, wanted, length) != 0)
            continue;
        if (s.sh_type == SHT_NOBITS || s.sh_size > largest)
            return std::nullopt;
        return std::make_pair(static_cast<uint64_t>(s.sh_offset), static_cast<uint64_t>(s.sh_size));
    }
    return std::nullopt;
}

}

std::optional<std::pair<uint64_t, uint64_t>> FindModuleSection(const ReadAt& read, const char* name, uint64_t largest)
{
    unsigned char ident[EI_NIDENT];
    if (!read(0, sizeof ident, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return find_section<Elf64_Ehdr, Elf64_Shdr>(read, name, largest);
    if (ident[EI_CLASS] == ELFCLASS32)
        return find_section<Elf32_Ehdr, Elf32_Shdr>(read, name, largest);
    return std::nullopt;
}

std::optional<std::vector<BYTE>> ReadModuleSection(const std::string& host_path, const char* name, uint64_t largest)
{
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
    auto where = FindModuleSection(read, name, largest);
    if (!where)
        return std::nullopt;
    std::vector<BYTE> bytes(static_cast<size_t>(where->second));
    if (!read(where->first, bytes.size(), bytes.data()))
        return std::nullopt;
    return bytes;
}

}
