// Groups: the group map of the messaging service's groups, records and members.
#include "ApiState.h"
#include "ContactObject.h"
#include "GroupObject.h"
#include "HeldHandle.h"

#include <api/Names.h>
#include <api/Events.h>
#include <api/Groups.h>
#include <api/Handles.h>

GroupHandle QV_CreateGroup(const GroupData* record)
{
    HandleBlock* handle = NewHandleBlock<GroupObject>();
    if (record)
        ObjectOf<GroupObject>(handle)->Set(*record, handle);
    return handle;
}

GroupHandle QV_GetGroup(int64_t id, int32_t create)
{
    auto& groups = ApiState::Get().groups;
    auto it = groups.find(id);
    if (it != groups.end())
        return AddReference(it->second);
    if (!create)
        return nullptr;
    HandleBlock* handle = NewHandleBlock<GroupObject>(id);
    groups.emplace(id, handle);
    return AddReference(handle);
}

void QV_SetGroupData(GroupHandle group, const GroupData* record)
{
    auto* object = ObjectOf<GroupObject>(group);
    if (object && record)
        object->Set(*record, group);
}

void QV_GetGroupData(GroupHandle group, GroupData* record)
{
    auto* object = ObjectOf<GroupObject>(group);
    if (object && record)
        object->Get(*record);
}

int64_t QV_GetGroupID(GroupHandle group)
{
    auto* object = ObjectOf<GroupObject>(group);
    return object ? object->Id() : 0;
}

void QV_ReleaseGroup(GroupHandle group)
{
    DropReference<GroupObject>(group);
}

void QV_DeleteGroup(int64_t id)
{
    auto& groups = ApiState::Get().groups;
    auto it = groups.find(id);
    if (it == groups.end())
        return;
    OwnedGroup held(AddReference(it->second));
    GroupData record {};
    record.size = sizeof record;
    record.mask = kGroupMaskState | kGroupMaskUserFlags;
    record.state = kGroupStateLeft;
    record.userFlags = 0;
    QV_SetGroupData(held.Get(), &record);
    // Out of the map before its reference goes: subscribers told of the group's end must not
    // find it while they walk the groups. The set above may have run such code too, so look
    // the entry up again.
    auto& current = ApiState::Get().groups;
    auto entry = current.find(id);
    if (entry != current.end() && entry->second == held.Get()) {
        current.erase(entry);
        QV_ReleaseGroup(held.Get());
    }
    held.Reset();
    QV_EventRaise(kEventGroupsChanged, nullptr);
}

int32_t QV_EnumGroupsBegin(int64_t* first)
{
    auto& groups = ApiState::Get().groups;
    if (groups.empty())
        return 0;
    if (first)
        *first = groups.begin()->first;
    return 1;
}

int64_t QV_EnumGroupsNext(int64_t id)
{
    auto& groups = ApiState::Get().groups;
    auto it = groups.find(id);
    if (it == groups.end() || ++it == groups.end())
        return 0;
    return it->first;
}

void QV_SetGroupMember(GroupHandle group, ContactHandle contact, const int32_t* value)
{
    auto* object = ObjectOf<GroupObject>(group);
    if (object && contact)
        object->SetMember(contact, value ? *value : 0);
}

void QV_AddGroupMember(GroupHandle group, ContactHandle contact)
{
    auto* object = ObjectOf<GroupObject>(group);
    if (object && contact)
        object->SetMember(contact, 0);
}

int32_t QV_GetGroupMember(GroupHandle group, ContactHandle contact, int32_t* value)
{
    auto* object = ObjectOf<GroupObject>(group);
    return object && object->GetMember(contact, value) ? 1 : 0;
}

int32_t QV_GroupContainsMember(GroupHandle group, ContactHandle contact)
{
    return QV_GetGroupMember(group, contact, nullptr);
}

void QV_RemoveGroupMember(GroupHandle group, ContactHandle contact)
{
    if (auto* object = ObjectOf<GroupObject>(group))
        object->RemoveMember(contact);
}

void QV_RemoveAllGroupMembers(GroupHandle group)
{
    if (auto* object = ObjectOf<GroupObject>(group))
        object->RemoveAllMembers();
}

void QV_GetGroupMembers(GroupHandle group, ContactHandle* out, int32_t* values, uint32_t* count)
{
    auto* object = ObjectOf<GroupObject>(group);
    if (!count)
        return;
    if (!object) {
        *count = 0;
        return;
    }
    if (*count == 0) {
        *count = object->MemberCount();
        return;
    }
    *count = out ? object->WriteMembers(out, values, *count) : 0;
}

Subscription* QV_GroupSubscribe(EventCallback callback, GroupHandle group, void* context)
{
    auto* object = ObjectOf<GroupObject>(group);
    return object ? object->Notifier().Subscribe(callback, context, false) : nullptr;
}
