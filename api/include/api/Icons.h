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

// (out reference, contact) -> out; the service's own icon when it names one, else the program's
// icon for the contact's device type ("CONTACT_ONLINE" for offline contacts).
QV_API IconResource* QV_GetContactIconResource(IconResource* out, ContactHandle contact);
// (out reference, presence) -> out; the program's overlay for away (2, 6-9), invisible (3) and
// busy (4, 5); {null, null} for any other presence.
QV_API IconResource* QV_GetStateOverlayIconResource(IconResource* out, int32_t presence);
// (contact, in/out size) -> a new icon the caller destroys: the cached avatar at the size asked,
// or the program's icon at the size's bucket (16, 22, 32 or 44, written back); grey when offline,
// with the presence overlay.
QV_API HICON QV_GetContactIcon(ContactHandle contact, int32_t* size);
// (group, in/out size) -> a new icon the caller destroys: the cached avatar, or "GROUP".
QV_API HICON QV_GetGroupIcon(GroupHandle group, int32_t* size);
// (prefix, id text, buffer, its size in bytes) -> nothing; the avatar file's path: the avatar
// folder, the prefix, "." and the MD5 of the id text in hex. An empty text when the path and its
// zero do not fit the buffer.
QV_API void QV_GetAvatarPath(const char* prefix, const char* id, char* buffer, int32_t size);
// (prefix, id text, buffer or null, its size in bytes, side-file flag, group flag) -> without a
// buffer the file's size in bytes, with one the bytes copied: the file's first `size` bytes at
// most; 0 when it cannot be opened. The side file is the avatar's name plus ".group" or ".user".
QV_API int32_t QV_GetAvatarData(const char* prefix, const char* id, uint8_t* buffer, int32_t size, int32_t sideFile,
                                int32_t group);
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
// The smiley strip as a new bitmap that the caller deletes; null when it cannot be loaded.
QV_API HBITMAP QV_GetSmileyStripBitmap(void);
