// RegisterWindowMessageW: ids in 0xC000-0xFFFF derived from the name (case-insensitive), so every
// process on the device answers the same id for the same name without sharing a table.
#pragma once

#include <win/types.h>

#include <map>
#include <mutex>
#include <string>

namespace platform::user {

class RegisteredMessages {
public:
    static RegisteredMessages& instance();
    // 0 for an empty or missing name.
    UINT register_name(LPCWSTR name);

private:
    std::mutex m_mutex;
    std::map<UINT, std::u16string> m_names; // ids handed out in this process
};

}
