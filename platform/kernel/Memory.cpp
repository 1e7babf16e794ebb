#include <windows.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

// Each block carries its size in front, so LocalSize and LocalReAlloc know it.
struct alignas(16) BlockHeader {
    size_t size;
};

void* allocate(UINT flags, SIZE_T size)
{
    auto* header = static_cast<BlockHeader*>((flags & LMEM_ZEROINIT) ? std::calloc(1, sizeof(BlockHeader) + size)
                                                                     : std::malloc(sizeof(BlockHeader) + size));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->size = size;
    return header + 1;
}

BlockHeader* header_of(void* block)
{
    return static_cast<BlockHeader*>(block) - 1;
}

void* reallocate(void* block, SIZE_T size, UINT flags)
{
    if (!block)
        return allocate(flags, size);
    size_t old = header_of(block)->size;
    auto* header = static_cast<BlockHeader*>(std::realloc(header_of(block), sizeof(BlockHeader) + size));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & LMEM_ZEROINIT) && size > old)
        std::memset(reinterpret_cast<char*>(header + 1) + old, 0, size - old);
    header->size = size;
    return header + 1;
}

}

HLOCAL LocalAlloc(UINT flags, SIZE_T size) { return allocate(flags, size); }
HLOCAL LocalReAlloc(HLOCAL block, SIZE_T size, UINT flags) { return reallocate(block, size, flags); }
HLOCAL LocalFree(HLOCAL block)
{
    if (block)
        std::free(header_of(block));
    return nullptr;
}
SIZE_T LocalSize(HLOCAL block) { return block ? header_of(block)->size : 0; }
LPVOID LocalLock(HLOCAL block) { return block; }
BOOL LocalUnlock(HLOCAL) { return FALSE; }
HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) { return allocate(flags, size); }
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T size, UINT flags) { return reallocate(block, size, flags); }
HGLOBAL GlobalFree(HGLOBAL block) { return LocalFree(block); }
SIZE_T GlobalSize(HGLOBAL block) { return LocalSize(block); }
LPVOID GlobalLock(HGLOBAL block) { return block; }
BOOL GlobalUnlock(HGLOBAL) { return FALSE; }

SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T size)
{
    if (!info || size < sizeof(MEMORY_BASIC_INFORMATION))
        return 0;
    Dl_info where {};
    if (!dladdr(address, &where) || !where.dli_fbase) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *info = MEMORY_BASIC_INFORMATION {};
    info->BaseAddress = where.dli_fbase;
    info->AllocationBase = where.dli_fbase;
    info->State = 0x1000; // committed
    info->Type = 0x1000000; // an image
    return sizeof(MEMORY_BASIC_INFORMATION);
}
