// Who in a group may do what to whom, and sending the action to the member's service.
#include <api/Icons.h>

#include <api/Contacts.h>
#include <api/Functions.h>
#include <api/Groups.h>
#include <api/Handles.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32_t kAdministrator = 0x1;
constexpr int32_t kModerator = 0x2;
constexpr int32_t kBanned = 4;
constexpr int32_t kSilenced = 8;
constexpr int32_t kActionKick = 16;

// The rules by action, once the member may act at all.
bool ActionAllowedOn(int32_t target, int32_t action)
{
    switch (action) {
    case kAdministrator:
    case kModerator:
        return target == 0 || target == 1 || target == 2;
    case kBanned:
        return target == 0 || target == kBanned || target == kSilenced;
    case kSilenced:
    case kActionKick:
        return target == 0 || target == kSilenced;
    default:
        return false;
    }
}

std::string ServiceFunction(ContactHandle contact, const char* verb)
{
    ContactData data = ContactDataOf(contact);
    char name[96];
    std::snprintf(name, sizeof(name), "Service/%p/%s", static_cast<void*>(data.service), verb);
    return name;
}

int32_t MemberValue(GroupHandle group, ContactHandle contact)
{
    int32_t value = 0;
    if (!QV_GetGroupMember(group, contact, &value))
        return 0;
    return value;
}

struct AdminActionRecord {
    ContactHandle contact;
    GroupHandle group;
    int32_t action;
};

}

QV_API int32_t QV_IsAdminActionPossible(int32_t own, int32_t target, int32_t action)
{
    if (!(own & kAdministrator)) {
        if (!(own & kModerator))
            return 0;
        if (!((target == 0 || target > 2) && action > 2))
            return 0;
    }
    return ActionAllowedOn(target, action) ? 1 : 0;
}

QV_API int32_t QV_IsAdminActionPossibleOnContactHandle(ContactHandle contact, GroupHandle group, int32_t action)
{
    if (!group || !contact)
        return 0;
    std::string function = ServiceFunction(contact, "GetMyHandle");
    auto me = reinterpret_cast<ContactHandle>(QV_CallFunction(function.c_str(), nullptr));
    int32_t own = 0;
    if (me) {
        own = MemberValue(group, me);
        QV_ReleaseContact(me);
    }
    return QV_IsAdminActionPossible(own, MemberValue(group, contact), action);
}

QV_API int32_t QV_ApplyAdminAction(ContactHandle contact, GroupHandle group, int32_t action)
{
    if (!contact)
        return 1;
    int32_t current = group ? MemberValue(group, contact) : 0;
    int32_t sent = action;
    // Applying what the member already has takes it back: a ban is lifted by a kick, the rest by 0.
    if (current == action)
        sent = current == kBanned ? kActionKick : 0;
    AdminActionRecord record { contact, group, sent };
    std::string function = ServiceFunction(contact, "AdminContact");
    QV_CallFunction(function.c_str(), &record);
    return 1;
}
