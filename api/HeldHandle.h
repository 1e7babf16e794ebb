// Store plumbing shared by every object kind: creating the one block of an object, reaching the
// object behind a handle, and counting references; objects keep theirs in the owning types of
// <api/OwnedHandle.h>.
#pragma once

#include "HandleBlock.h"

#include <api/OwnedHandle.h>

#include <memory>
#include <new>
#include <utility>

// The block and its object in one allocation, the block first: reaching the object through a
// handle then touches memory already fetched with the reference count.
template <class T>
struct HeldObject {
    HandleBlock block;
    alignas(T) unsigned char object[sizeof(T)];
};

// A new object of kind T made from `arguments`, with its block counting one reference.
template <class T, class... Arguments>
HandleBlock* NewHandleBlock(Arguments&&... arguments)
{
    auto held = std::make_unique<HeldObject<T>>();
    held->block.object = new (held->object) T(std::forward<Arguments>(arguments)...);
    return &held.release()->block;
}

// The object lies right behind its block: its address needs no read of the block, so reading
// the object does not wait for the reference count's memory.
template <class T>
T* ObjectOf(HandleBlock* handle)
{
    return handle ? std::launder(reinterpret_cast<T*>(reinterpret_cast<HeldObject<T>*>(handle)->object)) : nullptr;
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
    static_cast<T*>(handle->object)->~T();
    handle->object = nullptr;
    delete reinterpret_cast<HeldObject<T>*>(handle);
}
