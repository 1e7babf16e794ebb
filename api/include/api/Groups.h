// Groups: group chats with their member contacts. Groups of the messaging service live in the
// library's group map by id; a bridge keeps its own groups made with QV_CreateGroup.
#pragma once

#include <api/Types.h>

// A member's value in a group: what the group's administrators made of the member, and whether
// the membership waits for an answer.
inline constexpr int32_t kMemberAdmin = 0x1;
inline constexpr int32_t kMemberModerator = 0x2;
inline constexpr int32_t kMemberBanned = 0x4;
inline constexpr int32_t kMemberSilenced = 0x8;
inline constexpr int32_t kMemberKicked = 0x10;
inline constexpr int32_t kMemberRequestPending = 0x100;
inline constexpr int32_t kMemberRequestPendingOther = 0x400;

struct GroupData {
    uint32_t size;
    uint32_t mask;
    ServiceHandle service;
    int64_t id;
    const char* name;
    int32_t state;
    const char* description;
    int32_t memberCount;
    uint32_t userFlags;
    int32_t iconId;
    uint8_t avatarCached;
    uint8_t reserved[7];
};

inline constexpr uint32_t kGroupMaskName = 0x1;
inline constexpr uint32_t kGroupMaskState = 0x2;
inline constexpr uint32_t kGroupMaskService = 0x4;
inline constexpr uint32_t kGroupMaskId = 0x8;
inline constexpr uint32_t kGroupMaskDescription = 0x10;
inline constexpr uint32_t kGroupMaskUserFlags = 0x20;
inline constexpr uint32_t kGroupMaskIconId = 0x40;
inline constexpr uint32_t kGroupMaskAvatarCached = 0x80;

inline constexpr int32_t kGroupStateLeft = 2;
inline constexpr uint32_t kGroupFlagMuted = 0x1;

// (record, not null) -> a new group (one reference) outside the group map.
QV_API GroupHandle QV_CreateGroup(const GroupData* record);
// (id, create) -> a new reference to the mapped group; made with only its id when absent and
// create is not 0; null when absent and create is 0.
QV_API GroupHandle QV_GetGroup(int64_t id, int32_t create);
// (group, record) -> nothing; any mask bit notifies; user flags of a primary-service group are
// mirrored into the user's profile and sent.
QV_API void QV_SetGroupData(GroupHandle group, const GroupData* record);
// (group, record) -> nothing; fills every field and the member count.
QV_API void QV_GetGroupData(GroupHandle group, GroupData* record);
// (group or null) -> its whole record; all zero but the size for null.
inline GroupData GroupDataOf(GroupHandle group)
{
    GroupData record {};
    record.size = sizeof record;
    QV_GetGroupData(group, &record);
    return record;
}
// (group, not null) -> its id.
QV_API int64_t QV_GetGroupID(GroupHandle group);
// (id) -> nothing; marks the mapped group left, unmaps it and raises "groups.changed".
QV_API void QV_DeleteGroup(int64_t id);
// (out first id) -> 1 with the smallest mapped id, 0 when the map is empty.
QV_API int32_t QV_EnumGroupsBegin(int64_t* first);
// (id) -> the next mapped id; 0 after the last or for an id not mapped.
QV_API int64_t QV_EnumGroupsNext(int64_t id);
// (group, contact, value) -> nothing; adds the member (one reference) or updates its value; notifies.
QV_API void QV_SetGroupMember(GroupHandle group, ContactHandle contact, const int32_t* value);
// (group, contact) -> nothing; as QV_SetGroupMember with the value 0.
QV_API void QV_AddGroupMember(GroupHandle group, ContactHandle contact);
// (group, contact, value out or null) -> 1 and the value for a member, else 0.
QV_API int32_t QV_GetGroupMember(GroupHandle group, ContactHandle contact, int32_t* value);
// (group, contact) -> 1 for a member, else 0.
QV_API int32_t QV_GroupContainsMember(GroupHandle group, ContactHandle contact);
// (group, contact) -> nothing; removes and releases a member and notifies; a non-member is ignored.
QV_API void QV_RemoveGroupMember(GroupHandle group, ContactHandle contact);
// (group) -> nothing; releases every member and notifies, also when already empty.
QV_API void QV_RemoveAllGroupMembers(GroupHandle group);
// (group, out, values or null, count: in room, out written) -> nothing; room 0 only reports the
// member count; members in handle order, without references.
QV_API void QV_GetGroupMembers(GroupHandle group, ContactHandle* out, int32_t* values, uint32_t* count);
// (callback, group, context) -> a subscription told of record changes (the handle) and member changes (0).
QV_API Subscription* QV_GroupSubscribe(EventCallback callback, GroupHandle group, void* context);
