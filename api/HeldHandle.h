// Store plumbing shared by every object kind: creating the one block of an object, reaching the
// object behind a handle, and counting references; objects keep theirs in the owning types of
// <api/OwnedHandle.h>.
#pragma once

#include "HandleBlock.h"

#include <api/OwnedHandle.h>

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
