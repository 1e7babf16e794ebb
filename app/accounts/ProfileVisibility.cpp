#include "accounts/ProfileVisibility.h"

#include <api/Profile.h>

#include <vector>

namespace {

struct Access {
    uint8_t contacts, groups, everyone;
};

constexpr Access kLevels[] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 } };

}

int32_t ReadVisibility(const char* section)
{
    ACLData record {};
    record.size = sizeof record;
    if (!QV_GetACLData(section, &record))
        return 0;
    if (record.everyone)
        return 3;
    if (record.groups)
        return 2;
    return record.contacts ? 1 : 0;
}

void StoreVisibility(const char* section, int32_t level)
{
    if (level < 0 || level > 3)
        return;
    ACLData record {};
    record.size = sizeof record;
    if (!QV_GetACLData(section, &record))
        return;
    const Access& wanted = kLevels[level];
    if (record.contacts == wanted.contacts && record.groups == wanted.groups && record.everyone == wanted.everyone)
        return;
    // The user list goes back with the new rights: read it in full first.
    std::vector<uint64_t> ids(record.idCount);
    if (!ids.empty()) {
        record.ids = ids.data();
        QV_GetACLData(section, &record);
    }
    record.contacts = wanted.contacts;
    record.groups = wanted.groups;
    record.everyone = wanted.everyone;
    QV_SetACLData(section, &record);
}
