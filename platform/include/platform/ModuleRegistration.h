// How a module makes itself known to the platform when it is loaded: its entry point and the
// resources the build packed into it. Every module and the program carry this (the build adds
// it); nothing else calls it.
#pragma once

#include <win/types.h>

typedef BOOL (*PlatformModuleEntry)(HANDLE module, DWORD reason, LPVOID reserved);

// An export's ordinal, from the module's definition file; the build generates the module's table
// "PlatformExportOrdinals", ended by ordinal 0, that GetProcAddress reads for an ordinal.
struct PlatformExportOrdinal {
  WORD ordinal;
  const char* name;
};

// `anchor` is any address inside the module (its __dso_handle).
PLATFORM_API void PlatformModuleAttach(const void* anchor, PlatformModuleEntry entry);
PLATFORM_API void PlatformModuleDetach(const void* anchor, PlatformModuleEntry entry);
// Every module and the program carry their image header in this section, as the platform's module
// files begin with one: a 64-byte DOS header ("MZ", the offset of the "PE" signature in its last
// 4 bytes), the signature, then the 20-byte file header whose 32-bit field at offset 4 is the link
// time (seconds since 1970, UTC). The build writes that time into the linked file
// (platform/tools/stamp_module.py); MapAndLoad (<imagehlp.h>) reads the header from the file.
#define PLATFORM_IMAGE_HEADER_SECTION ".imghdr"

// `directory` is the module's packed resource directory (the block in its ".rsrc" section).
PLATFORM_API void PlatformRegisterResources(const void* anchor, const unsigned char* directory, size_t size);
PLATFORM_API void PlatformUnregisterResources(const void* anchor);
