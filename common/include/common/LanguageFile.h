#pragma once

#include <common/MappedFile.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

// One "*.lang" file: entries of a UTF-8 key, a zero byte, its UTF-8 value, a zero byte, with
// nothing between them. Values are handed out as pointers into the mapping, which is indexed
// once when the file is loaded: every phrase of the interface is looked up here.
class LanguageFile {
public:
    struct Entry {
        const char* key { nullptr };
        const char* value { nullptr };
    };

    LanguageFile(const char* path, int32_t langId);

    // The value of the first entry with this key (compared byte for byte), or null.
    const char* Lookup(const char* key) const;
    int32_t Count() const { return m_count; }
    int32_t LangId() const { return m_langId; }

    // Reads the entry at position and moves past it. A file is outside input: an entry whose key
    // or value has no zero byte inside the data is not an entry, and ends the walk.
    static bool NextEntry(const uint8_t* data, size_t size, size_t& position, Entry& entry);

private:
    int32_t m_langId { 0 };
    MappedFile m_mapping;
    // Keys and values point into the mapping; the first entry of a key wins.
    std::unordered_map<std::string_view, const char*> m_index;
    int32_t m_count { 0 };
};
