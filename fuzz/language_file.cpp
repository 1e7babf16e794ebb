// Arbitrary bytes as a language file: every entry the walk yields must lie inside the data, with
// its key and value terminated there, however the file is cut or filled.
#include <common/LanguageFile.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-sized copy, so reading one byte past the end is caught.
    std::unique_ptr<uint8_t[]> file(new uint8_t[size]);
    if (size)
        std::memcpy(file.get(), data, size);
    const uint8_t* end = file.get() + size;
    size_t position = 0;
    size_t previous = 0;
    LanguageFile::Entry entry;
    while (LanguageFile::NextEntry(file.get(), size, position, entry)) {
        size_t keyLength = std::strlen(entry.key);
        size_t valueLength = std::strlen(entry.value);
        if (reinterpret_cast<const uint8_t*>(entry.value) + valueLength >= end || keyLength > size)
            __builtin_trap();
        if (position <= previous || position > size)
            __builtin_trap();
        previous = position;
    }
    return 0;
}
