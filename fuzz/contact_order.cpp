// The contact list's sort over arbitrary names and member values: it must be a strict weak order,
// or the sort reads past the rows it is given.
#include "contacts/ContactOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Rows: a member value byte (spread over the bits that rank), a name length, the name.
    std::vector<std::string> names;
    std::vector<int32_t> members;
    size_t at = 0;
    while (at + 2 <= size && names.size() < 24) {
        uint8_t bits = data[at];
        int32_t member = (bits & 0x3) | ((bits & 0x4) ? 4 : 0) | ((bits & 0x8) ? 8 : 0) | ((bits & 0x10) ? 0x100 : 0);
        size_t length = std::min<size_t>(data[at + 1] % 24, size - at - 2);
        names.emplace_back(reinterpret_cast<const char*>(data + at + 2), length);
        members.push_back(member);
        at += 2 + length;
    }
    std::vector<ContactSortKey> keys;
    for (size_t i = 0; i < names.size(); ++i)
        keys.push_back({ members[i], names[i] });

    auto less = [](const ContactSortKey& a, const ContactSortKey& b) { return ContactOrder(a, b); };
    auto equivalent = [&](const ContactSortKey& a, const ContactSortKey& b) { return !less(a, b) && !less(b, a); };
    for (const auto& a : keys) {
        if (less(a, a))
            std::abort(); // irreflexive
        for (const auto& b : keys) {
            if (less(a, b) && less(b, a))
                std::abort(); // asymmetric
            for (const auto& c : keys) {
                if (less(a, b) && less(b, c) && !less(a, c))
                    std::abort(); // transitive
                if (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))
                    std::abort(); // equivalence is transitive
            }
        }
    }
    std::sort(keys.begin(), keys.end(), less);
    if (!std::is_sorted(keys.begin(), keys.end(), less))
        std::abort();
    return 0;
}
