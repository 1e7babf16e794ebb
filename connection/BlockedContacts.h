// The ids of the contacts the server says the user has blocked.
#pragma once

#include <cstdint>
#include <set>

class BlockedContacts {
public:
    void Set(uint64_t id, bool blocked)
    {
        if (blocked)
            m_ids.insert(id);
        else
            m_ids.erase(id);
    }
    bool Contains(uint64_t id) const { return m_ids.count(id) != 0; }
    // In ascending order.
    const std::set<uint64_t>& Ids() const { return m_ids; }

private:
    std::set<uint64_t> m_ids;
};
