#include "user/RegisteredMessages.h"

#include <win/errors.h>

namespace platform::user {

RegisteredMessages& RegisteredMessages::instance()
{
    static auto* table = new RegisteredMessages;
    return *table;
}

UINT RegisteredMessages::register_name(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folded;
    for (LPCWSTR p = name; *p; ++p)
        folded += (*p >= u'a' && *p <= u'z') ? static_cast<char16_t>(*p - 32) : *p;
    // FNV-1a over the folded UTF-16 units picks the slot; a name that meets another name's slot
    // in this process moves on by a second hash, the same steps in every process.
    uint32_t hash = 2166136261u;
    uint32_t step = 0;
    for (char16_t c : folded) {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
        step = step * 31 + c;
    }
    constexpr UINT kSlots = 0x4000;
    step = (step % (kSlots - 1)) | 1;
    std::lock_guard lock(m_mutex);
    UINT slot = hash % kSlots;
    for (UINT tries = 0; tries < kSlots; ++tries) {
        UINT id = 0xC000 + slot;
        auto it = m_names.find(id);
        if (it == m_names.end()) {
            m_names.emplace(id, folded);
            return id;
        }
        if (it->second == folded)
            return id;
        slot = (slot + step) % kSlots;
    }
    return 0;
}

}
