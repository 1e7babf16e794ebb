// How a module makes itself known to the platform when it is loaded: its entry point and the
// resources the build packed into it. Every module and the program carry this (the build adds
// it); nothing else calls it.
#pragma once

#include <win/types.h>

typedef BOOL (*PlatformModuleEntry)(HANDLE module, DWORD reason, LPVOID reserved);

// One packed resource. A type or name is a number when its text is null.
struct PlatformResource {
  WORD type_id;
  const char16_t* type_name;
  WORD name_id;
  const char16_t* name_name;
  const unsigned char* data;
  DWORD size;
};

// `anchor` is any address inside the module (its __dso_handle).
PLATFORM_API void PlatformModuleAttach(const void* anchor, PlatformModuleEntry entry);
PLATFORM_API void PlatformModuleDetach(const void* anchor, PlatformModuleEntry entry);
PLATFORM_API void PlatformRegisterResources(const void* anchor, const PlatformResource* table, size_t count);
PLATFORM_API void PlatformUnregisterResources(const void* anchor);
