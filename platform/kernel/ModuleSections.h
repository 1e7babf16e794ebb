// The named sections of a module file (a little-endian ELF shared object or executable), read
// without loading it: where the packed resources and the image header lie.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Reads `n` bytes at `offset` of a file or a buffer; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t n, void* out)>;

// The offset and size of the section `name`; nothing when the bytes are no such module, or the
// section is missing, holds no file bytes or is larger than `largest`.
std::optional<std::pair<uint64_t, uint64_t>> FindModuleSection(const ReadAt& read, const char* name, uint64_t largest);

// The section's bytes from a module file; only the headers and the section are read.
std::optional<std::vector<BYTE>> ReadModuleSection(const std::string& host_path, const char* name, uint64_t largest);

}
