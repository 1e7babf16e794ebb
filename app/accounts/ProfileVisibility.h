// Who may see a section of the user's profile, as the four levels the privacy choosers offer:
// no one, contacts, contacts and group members, everyone.
#pragma once

#include <cstdint>

inline constexpr const char* kVisibilityPhrases[] = { "noone", "contacts only", "groups and contacts", "everyone" };

// The level of the section's stored rights; 0 when none can be read.
int32_t ReadVisibility(const char* section);
// Stores the level's rights for the section, keeping its user list and flags; nothing is sent
// when they already hold it.
void StoreVisibility(const char* section, int32_t level);
