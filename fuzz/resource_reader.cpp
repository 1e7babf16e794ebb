// Arbitrary bytes as a module file, or as the resource directory inside one: the reader behind
// ExtractIconExW and LoadImage, down to the icons it makes.
#include "gdi/ResourceIcons.h"
#include "kernel/ResourceDirectory.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 18))
        return 0;
    // The first byte says whether the rest is a whole file or a bare directory block.
    std::vector<BYTE> bytes(data + 1, data + size);
    std::optional<platform::ResourceFile> file;
    std::optional<platform::ResourceDirectory> bare;
    const platform::ResourceDirectory* directory = nullptr;
    if (data[0] & 1) {
        file = platform::ResourceFile::FromBytes(std::move(bytes));
        directory = file ? &file->directory() : nullptr;
    } else {
        bare = platform::ResourceDirectory::Parse(bytes.data(), bytes.size());
        directory = bare ? &*bare : nullptr;
    }
    if (!directory)
        return 0;
    int made = 0;
    for (const auto* group : directory->OfType(RT_GROUP_ICON)) {
        if (++made > 4)
            break;
        if (HICON icon = platform::gdi::IconFromResourceDirectory(*directory, *group, 16, 16))
            DestroyIcon(icon);
    }
    directory->Find(u"#1", RT_STRING);
    return 0;
}
