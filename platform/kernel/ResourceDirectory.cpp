#include "kernel/ResourceDirectory.h"

#include "kernel/DeviceText.h"
#include "kernel/ModuleSections.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kEntry = 20;
constexpr uint64_t kLargestDirectory = 1 << 26;
constexpr const char* kSection = ".rsrc";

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
    auto where = FindModuleSection([&](uint64_t offset, size_t n, void* out) {
        if (!file || offset > size || size - offset < n)
            return false;
        if (n > 0)
            std::memcpy(out, file + offset, n);
        return true;
    }, kSection, kLargestDirectory);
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
    auto bytes = ReadModuleSection(host_path, kSection, kLargestDirectory);
    if (!bytes)
        return std::nullopt;
    ResourceFile file;
    file.m_bytes = std::move(*bytes);
    file.m_directory = ResourceDirectory::Parse(file.m_bytes.data(), file.m_bytes.size());
    if (!file.m_directory)
        return std::nullopt;
    return file;
}

}
