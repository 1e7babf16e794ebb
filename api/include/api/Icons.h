// Icons of contacts and groups, the avatar cache, group administration rules, and the smiley strip
// with the emoticon codes that name its cells.
#pragma once

#include <api/Types.h>

#include <cstdint>

// An icon of a module's resources; a null module means none.
struct IconResource {
    HMODULE module;
    LPCWSTR name;
};

// What "Connection/GetMorvantaAvatar" is asked with: the contact's or group's id and icon id.
struct AvatarRequestRecord {
    int64_t id;
    int32_t iconId;
    uint8_t isGroup;
    uint8_t reserved[3];
    int32_t size;
    int32_t reserved2;
};
static_assert(sizeof(AvatarRequestRecord) == 24);

// (own value, target's value, action) -> 1 when a member with the own value may apply the action
// (1 admin, 2 moderator, 4 ban, 8 silence, 16 kick) to the target, else 0.
QV_API int32_t QV_IsAdminActionPossible(int32_t own, int32_t target, int32_t action);
// (contact, group, action) -> the rule above for the signed-in user and the contact; 0 without a group.
QV_API int32_t QV_IsAdminActionPossibleOnContactHandle(ContactHandle contact, GroupHandle group, int32_t action);
// (contact, group, action) -> 1; sends the action, or its undoing when the contact already has it.
QV_API int32_t QV_ApplyAdminAction(ContactHandle contact, GroupHandle group, int32_t action);

// The cell of the strip that shows the emoticon `code` (the whole text, in its listed, all-upper-case
// or all-lower-case form): 1 with the rectangle written, 0 with nothing written.
QV_API int32_t QV_GetSmileyStripOffset(const WCHAR* code, int32_t* x, int32_t* y, int32_t* width,
                                       int32_t* height);
