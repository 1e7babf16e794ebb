// Arbitrary bytes as a registry hive file: the reader keeps what it can and never fails.
#include "registry/Hive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    auto hive = platform::registry::Hive::Parse(bytes);
    auto again = platform::registry::Hive::Parse(hive.Serialize());
    if (again.Serialize() != hive.Serialize())
        __builtin_trap(); // what was read must write back the same
    return 0;
}
