// A module's resources as the resource packer lays them out: one directory block that the module
// carries in its ".rsrc" section. The loaded module registers the block where it lies in memory;
// a reader of the module's file finds the same block through the file's section table, so icons
// come out of a program file that is never loaded.
//
// Block layout, little-endian: "YRS1", a 32-bit count, then per resource 20 bytes {type id,
// name id (16 bits each), offsets of the type's and the name's texts (0: given by id), offset and
// size of the data (32 bits each)}; a text is a 16-bit length and that many UTF-16 units. Every
// offset counts from the block's start. Entries come in the platform's directory order: per type,
// then per name, named ones first (by name), then numbered ones (by number).
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A type or name given as MAKEINTRESOURCE, "#123" or text.
struct ResourceKey {
    explicit ResourceKey(LPCWSTR given);
    bool Matches(WORD other_id, const std::u16string& other_text) const;
    WORD id { 0 };
    std::u16string text;
};

class ResourceDirectory {
public:
    struct Entry {
        WORD type_id { 0 };
        std::u16string type_name; // empty when the type is a number
        WORD name_id { 0 };
        std::u16string name_name;
        const BYTE* data { nullptr };
        DWORD size { 0 };
    };

    // Entries point into `block`, which must outlive the directory. Nothing for a block that is
    // not a well-formed directory.
    static std::optional<ResourceDirectory> Parse(const BYTE* block, size_t size);

    // The directory block inside a module file's bytes (a 64-bit little-endian ELF file with a
    // ".rsrc" section), as an offset and size within `file`; nothing when there is none.
    static std::optional<std::pair<size_t, size_t>> FindInFile(const BYTE* file, size_t size);

    const Entry* Find(LPCWSTR name, LPCWSTR type) const;
    // Entries of one type in directory order.
    std::vector<const Entry*> OfType(LPCWSTR type) const;
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// A module file's resources read without loading it: its bytes and the directory over them.
class ResourceFile {
public:
    // Nothing when the file cannot be read or carries no resources.
    static std::optional<ResourceFile> Open(const std::string& host_path);
    static std::optional<ResourceFile> FromBytes(std::vector<BYTE> bytes);
    // Moving keeps the bytes' storage, so the directory stays valid; a copy would not.
    ResourceFile(ResourceFile&&) = default;
    ResourceFile& operator=(ResourceFile&&) = default;
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    const ResourceDirectory& directory() const { return *m_directory; }

private:
    ResourceFile() = default;
    std::vector<BYTE> m_bytes;
    std::optional<ResourceDirectory> m_directory;
};

}
