// The sign-in profile of the development server's roster, made in-process: 10,000 contacts on
// the list (ids from kRosterFirstId) and 200 groups of 50 of them, the user being 1001.
#pragma once

#include "DataMapEntry.h"

#include <map>
#include <string>

inline constexpr int kRosterContacts = 10000;
inline constexpr int kRosterFirstId = 100000;

inline std::string RosterProfile()
{
    constexpr int kGroups = 200, kMembers = 50;
    // In the server's order: by key, byte for byte.
    std::map<std::string, std::string> entries;
    entries["1001"] = Entry("Nickname", "Bench User") + Entry("Username", "bench");
    for (int n = 0; n < kRosterContacts; ++n) {
        const std::string id = std::to_string(kRosterFirstId + n);
        entries[id] = Entry("Device-Type", "3") + Entry("Nickname", "User " + id)
            + Entry("Online-Status", std::to_string(n % 3)) + Entry("Status", "Status of " + id)
            + Entry("Username", "user" + id) + Entry("contact", "1");
    }
    std::string contacts;
    for (const auto& [id, entry] : entries)
        contacts += Entry(id, entry);
    std::string groups;
    for (int g = 0; g < kGroups; ++g) {
        std::string entry = Entry("1001", Entry("capabilities", "1"));
        for (int m = 0; m < kMembers; ++m)
            entry += Entry(std::to_string(kRosterFirstId + (g * kMembers + m) % kRosterContacts), Entry("capabilities", "0"));
        entry += Entry("desc", "Generated group") + Entry("name", "Group " + std::to_string(g));
        groups += Entry(std::to_string(kRosterFirstId + kRosterContacts + g), entry);
    }
    return Entry("Nickname", "Bench User") + Entry("Sub-Id", "1001") + Entry("contacts", contacts)
        + Entry("group_sub", groups);
}
