#include <common/LanguageFile.h>

#include <common/TextConversion.h>

#include <cstring>

LanguageFile::LanguageFile(const char* path, int32_t langId)
    : m_langId(langId)
    , m_mapping(Utf8ToWide(path).c_str())
{
    size_t position = 0;
    Entry entry;
    while (NextEntry(m_mapping.View(), m_mapping.Size(), position, entry)) {
        m_index.emplace(entry.key, entry.value);
        ++m_count;
    }
}

bool LanguageFile::NextEntry(const uint8_t* data, size_t size, size_t& position, Entry& entry)
{
    if (!data || position >= size)
        return false;
    const auto* keyEnd = static_cast<const uint8_t*>(std::memchr(data + position, 0, size - position));
    if (!keyEnd)
        return false;
    size_t valueStart = static_cast<size_t>(keyEnd - data) + 1;
    if (valueStart >= size)
        return false;
    const auto* valueEnd = static_cast<const uint8_t*>(std::memchr(data + valueStart, 0, size - valueStart));
    if (!valueEnd)
        return false;
    entry.key = reinterpret_cast<const char*>(data + position);
    entry.value = reinterpret_cast<const char*>(data + valueStart);
    position = static_cast<size_t>(valueEnd - data) + 1;
    return true;
}

const char* LanguageFile::Lookup(const char* key) const
{
    if (!key)
        return nullptr;
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : found->second;
}
