// One reference to a handle of the store, given back when the holder goes: the owning type for
// every handle a create, get or duplicate call returns. A borrowed handle stays a plain handle
// until its holder needs it beyond the call, when Share adds the holder's own reference.
#pragma once

#include <api/DataMaps.h>
#include <api/Handles.h>
#include <api/Services.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

template <HandleBlock* (*DuplicateHandle)(HandleBlock*), void (*ReleaseHandle)(HandleBlock*)>
class OwnedHandle {
public:
    OwnedHandle() = default;
    // Takes over a reference the caller holds; null holds nothing.
    explicit OwnedHandle(HandleBlock* adopted) : m_handle(adopted) { }
    // A reference of its own to a handle the caller only borrows; null holds nothing.
    static OwnedHandle Share(HandleBlock* borrowed) { return OwnedHandle(Duplicate(borrowed)); }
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
    // Holds a share of a borrowed handle and drops the one held before (which may be the same).
    void ResetShared(HandleBlock* borrowed) { Reset(Duplicate(borrowed)); }

protected:
    static HandleBlock* Duplicate(HandleBlock* borrowed) { return borrowed ? DuplicateHandle(borrowed) : nullptr; }

private:
    HandleBlock* m_handle { nullptr };
};

using OwnedContact = OwnedHandle<QV_DuplicateContactHandle, QV_ReleaseContact>;
using OwnedGroup = OwnedHandle<QV_DuplicateGroupHandle, QV_ReleaseGroup>;
using OwnedService = OwnedHandle<QV_DuplicateServiceHandle, QV_ReleaseService>;
using OwnedServiceType = OwnedHandle<QV_DuplicateServiceTypeHandle, QV_ReleaseServiceType>;
using OwnedMessage = OwnedHandle<QV_DuplicateMessageHandle, QV_ReleaseMessage>;

// The listed services not dropped, in their order, at most `most` of them, each held.
inline std::vector<OwnedService> OwnedServices(uint32_t most = 256)
{
    std::vector<ServiceHandle> handles(most);
    uint32_t count = most;
    QV_GetServices(handles.data(), &count);
    std::vector<OwnedService> services;
    services.reserve(std::min(count, most));
    for (uint32_t i = 0; i < count && i < most; ++i)
        services.emplace_back(handles[i]);
    return services;
}

// A data map's reference, with the reads that walk one.
class OwnedDataMap : public OwnedHandle<QV_DuplicateDataMapHandle, QV_ReleaseDataMap> {
public:
    OwnedDataMap() = default;
    // Takes over a reference the caller holds.
    explicit OwnedDataMap(DataMapHandle adopted) : OwnedHandle(adopted) { }
    // A reference of its own to a map the caller only borrows.
    static OwnedDataMap Share(DataMapHandle borrowed) { return OwnedDataMap(Duplicate(borrowed)); }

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
