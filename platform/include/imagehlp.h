// Image help: the headers of a module file, read without running it.
#pragma once

#include <windows.h>

typedef UCHAR* PUCHAR;

typedef struct _IMAGE_FILE_HEADER {
    WORD Machine;
    WORD NumberOfSections;
    DWORD TimeDateStamp; // the link time, seconds since 1970 (UTC); 0 when not stamped
    DWORD PointerToSymbolTable;
    DWORD NumberOfSymbols;
    WORD SizeOfOptionalHeader;
    WORD Characteristics;
} IMAGE_FILE_HEADER, *PIMAGE_FILE_HEADER;

#define IMAGE_NT_SIGNATURE 0x00004550 // "PE\0\0"

// The signature and the file header; the optional header that follows them is not read here.
typedef struct _IMAGE_NT_HEADERS {
    DWORD Signature;
    IMAGE_FILE_HEADER FileHeader;
} IMAGE_NT_HEADERS, *PIMAGE_NT_HEADERS;

// The fields of a mapped image that this layer fills.
typedef struct _LOADED_IMAGE {
    PSTR ModuleName;             // the path as given
    HANDLE hFile;                // none: the file is closed once read
    PUCHAR MappedAddress;        // the image header's bytes, beginning with its DOS header
    PIMAGE_NT_HEADERS FileHeader;
    ULONG NumberOfSections;
    ULONG Characteristics;
    BOOLEAN fReadOnly;
    ULONG SizeOfImage;           // bytes at MappedAddress
} LOADED_IMAGE, *PLOADED_IMAGE;

// Reads the image header of the module file `image_name` (a device path, UTF-8); `dll_path` and
// `dot_dll` (where to look for a bare name) are not used: the name is a path. FALSE with
// ERROR_FILE_NOT_FOUND when there is no such file, ERROR_BAD_FORMAT when it carries no image
// header. UnMapAndLoad frees what MapAndLoad filled in.
PLATFORM_API BOOL MapAndLoad(PCSTR image_name, PCSTR dll_path, PLOADED_IMAGE image, BOOL dot_dll, BOOL read_only);
PLATFORM_API BOOL UnMapAndLoad(PLOADED_IMAGE image);
