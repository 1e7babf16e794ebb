// What the store holds, read the way the tests compare it.
#pragma once

#include <api/Api.h>

#include <cstdint>
#include <map>
#include <vector>

// The member values of a mapped group by contact id; empty when the group is not mapped.
inline std::map<int64_t, int32_t> GroupMembers(int64_t groupId)
{
    std::map<int64_t, int32_t> out;
    const OwnedGroup group(QV_GetGroup(groupId, 0));
    if (!group)
        return out;
    uint32_t count = 0;
    QV_GetGroupMembers(group.Get(), nullptr, nullptr, &count);
    std::vector<ContactHandle> members(count);
    std::vector<int32_t> values(count);
    QV_GetGroupMembers(group.Get(), members.data(), values.data(), &count);
    for (uint32_t i = 0; i < count; ++i)
        out[QV_GetContactID(members[i])] = values[i];
    return out;
}

// Whether the store holds the group.
inline bool GroupKnown(int64_t groupId)
{
    return OwnedGroup(QV_GetGroup(groupId, 0)).Get() != nullptr;
}
