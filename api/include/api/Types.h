// Types shared by every family of the api library's exports.
#pragma once

#include <windows.h>

#include <cstdint>

// Every export of the library: plain C names, visible to the modules that link it.
#define QV_API extern "C" __attribute__((visibility("default")))

// Called with the subscriber's context and the raise's parameter; the result is ignored.
typedef intptr_t (*EventCallback)(void* context, void* parameter);

// Called with the registrant's context and the caller's parameter; the result goes back to the
// caller (handles travel this way, so it is pointer-sized).
typedef intptr_t (*NamedFunctionProc)(void* context, void* parameter);

// What a subscriber holds and gives back through an unsubscribe export; opaque outside the library.
class Subscription;

// A reference-counted block holding one object of the store; one per object for its whole life,
// so equal handles reach the same object. Opaque outside the library.
struct HandleBlock;
typedef HandleBlock* ServiceHandle;
typedef HandleBlock* ServiceTypeHandle;
typedef HandleBlock* ContactHandle;
typedef HandleBlock* GroupHandle;
typedef HandleBlock* MessageHandle;
typedef HandleBlock* DataMapHandle;
