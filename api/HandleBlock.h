#pragma once

#include <cstdint>

// What every handle points to: the object's reference count and the object, one block per
// object for its whole life.
struct HandleBlock {
    int32_t referenceCount { 1 };
    void* object { nullptr };
};
