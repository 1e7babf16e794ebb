// Any bytes as an avatar side file of the avatar folder (a crash while writing, another writer):
// the reader takes the version and name only when both zeros lie inside the bytes.
#include "AvatarStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string version;
    std::string name;
    if (AvatarStore::ParseSideFile(bytes, version, name)) {
        // Both texts and their zeros came from inside the bytes.
        if (version.size() + name.size() + 2 > size || version.find('\0') != std::string::npos
            || name.find('\0') != std::string::npos)
            std::abort();
    } else if (bytes.find('\0') != std::string_view::npos
               && bytes.find('\0', bytes.find('\0') + 1) != std::string_view::npos)
        std::abort();
    return 0;
}
