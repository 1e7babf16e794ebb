// One reference to a handle of the store, given back when the holder goes: the owning type for
// every handle a create, get or duplicate call returns. A borrowed handle stays a plain handle.
#pragma once

#include <api/DataMaps.h>
#include <api/Handles.h>

#include <string_view>
#include <utility>

template <void (*ReleaseHandle)(HandleBlock*)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    // Takes over a reference the caller holds; null holds nothing.
    explicit OwnedHandle(HandleBlock* adopted) : m_handle(adopted) { }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) { }
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~OwnedHandle() { Reset(); }

    HandleBlock* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Gives the reference to the caller.
    HandleBlock* Release() { return std::exchange(m_handle, nullptr); }
    // Holds the reference given and drops the one held before.
    void Reset(HandleBlock* adopted = nullptr)
    {
        if (HandleBlock* old = std::exchange(m_handle, adopted))
            ReleaseHandle(old);
    }

private:
    HandleBlock* m_handle { nullptr };
};

using OwnedContact = OwnedHandle<QV_ReleaseContact>;
using OwnedGroup = OwnedHandle<QV_ReleaseGroup>;
using OwnedService = OwnedHandle<QV_ReleaseService>;
using OwnedServiceType = OwnedHandle<QV_ReleaseServiceType>;
using OwnedMessage = OwnedHandle<QV_ReleaseMessage>;

// A data map's reference, with the reads that walk one.
class OwnedDataMap : public OwnedHandle<QV_ReleaseDataMap> {
public:
    OwnedDataMap() = default;
    // Takes over a reference the caller holds.
    explicit OwnedDataMap(DataMapHandle adopted) : OwnedHandle(adopted) { }

    // A new, empty map.
    static OwnedDataMap New() { return OwnedDataMap(QV_CreateDataMap()); }

    // A new map holding the decoded bytes; false from parsed when they do not decode completely.
    static OwnedDataMap FromBytes(std::string_view bytes, bool* parsed = nullptr)
    {
        OwnedDataMap map = New();
        const bool ok = QV_ParseDataMap(map.Get(), bytes.data(), int32_t(bytes.size())) != 0;
        if (parsed)
            *parsed = ok;
        return map;
    }

    // The value of a present key, else nothing.
    bool Entry(const char* key, std::string_view& value) const
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        if (!QV_GetDataMapEntry(Get(), key, &bytes, &length))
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
        for (int32_t more = QV_EnumDataMapBegin(Get(), &key, &value, &length); more;
             more = QV_EnumDataMapNext(Get(), &key, &value, &length))
            visit(key, std::string_view(value, size_t(length)));
    }
};
