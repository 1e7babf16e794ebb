// One reference to a data map, given back when the holder goes.
#pragma once

#include <api/Api.h>

#include <string_view>
#include <utility>

class OwnedDataMap {
public:
    OwnedDataMap() : m_map(QV_CreateDataMap()) { }
    // Takes over a reference the caller holds.
    explicit OwnedDataMap(DataMapHandle adopted) : m_map(adopted) { }
    OwnedDataMap(const OwnedDataMap&) = delete;
    OwnedDataMap& operator=(const OwnedDataMap&) = delete;
    OwnedDataMap(OwnedDataMap&& other) noexcept : m_map(std::exchange(other.m_map, nullptr)) { }
    OwnedDataMap& operator=(OwnedDataMap&& other) noexcept
    {
        std::swap(m_map, other.m_map);
        return *this;
    }
    ~OwnedDataMap() { QV_ReleaseDataMap(m_map); }

    // A new map holding the decoded bytes; false from Parsed when they do not decode completely.
    static OwnedDataMap FromBytes(std::string_view bytes, bool* parsed = nullptr)
    {
        OwnedDataMap map;
        const bool ok = QV_ParseDataMap(map.Get(), bytes.data(), int32_t(bytes.size())) != 0;
        if (parsed)
            *parsed = ok;
        return map;
    }

    DataMapHandle Get() const { return m_map; }
    // Gives the reference to the caller.
    DataMapHandle Release() { return std::exchange(m_map, nullptr); }

    // The value of a present key, else nothing.
    bool Entry(const char* key, std::string_view& value) const
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        if (!QV_GetDataMapEntry(m_map, key, &bytes, &length))
            return false;
        value = std::string_view(bytes, size_t(length));
        return true;
    }

    // Calls visit(key, value) for each entry in the map's order; the map must not change meanwhile.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        const char* key = nullptr;
        const char* value = nullptr;
        int32_t length = 0;
        for (int32_t more = QV_EnumDataMapBegin(m_map, &key, &value, &length); more;
             more = QV_EnumDataMapNext(m_map, &key, &value, &length))
            visit(key, std::string_view(value, size_t(length)));
    }

private:
    DataMapHandle m_map { nullptr };
};
