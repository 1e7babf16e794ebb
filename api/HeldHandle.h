// Store plumbing shared by every object kind: creating the one block of an object, reaching the
// object behind a handle, and an owning holder for a reference that an object keeps.
#pragma once

#include "HandleBlock.h"

#include <api/DataMaps.h>
#include <api/Handles.h>

#include <utility>

template <class T>
HandleBlock* NewHandleBlock(T* object)
{
    return new HandleBlock { 1, object };
}

template <class T>
T* ObjectOf(HandleBlock* handle)
{
    return handle ? static_cast<T*>(handle->object) : nullptr;
}

inline HandleBlock* AddReference(HandleBlock* handle)
{
    if (handle)
        ++handle->referenceCount;
    return handle;
}

// Drops one reference; at zero the object is destroyed while its block is still valid (its
// subscribers may look at the handle during the last notification), then the block goes.
template <class T>
void DropReference(HandleBlock* handle)
{
    if (!handle || --handle->referenceCount > 0)
        return;
    delete static_cast<T*>(handle->object);
    handle->object = nullptr;
    delete handle;
}

// One reference owned by its holder, given back through the kind's release call.
template <void (*Release)(HandleBlock*)>
class HeldHandle {
public:
    HeldHandle() = default;
    explicit HeldHandle(HandleBlock* adopted) : m_handle(adopted) { }
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;
    HeldHandle(HeldHandle&& other) noexcept : m_handle(other.Take()) { }
    HeldHandle& operator=(HeldHandle&& other) noexcept
    {
        Reset(other.Take());
        return *this;
    }
    ~HeldHandle() { Reset(); }

    HandleBlock* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

    // Takes over an already counted reference and gives back the one held before.
    void Reset(HandleBlock* adopted = nullptr)
    {
        HandleBlock* old = std::exchange(m_handle, adopted);
        if (old)
            Release(old);
    }
    // Holds a new reference of the given handle (null stays null).
    void Hold(HandleBlock* handle) { Reset(AddReference(handle)); }
    HandleBlock* Take() { return std::exchange(m_handle, nullptr); }

private:
    HandleBlock* m_handle { nullptr };
};

using HeldService = HeldHandle<QV_ReleaseService>;
using HeldServiceType = HeldHandle<QV_ReleaseServiceType>;
using HeldContact = HeldHandle<QV_ReleaseContact>;
using HeldGroup = HeldHandle<QV_ReleaseGroup>;
using HeldMessage = HeldHandle<QV_ReleaseMessage>;
using HeldDataMap = HeldHandle<QV_ReleaseDataMap>;
