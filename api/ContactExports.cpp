// Contacts: records, custom nicknames kept in the user's profile, and pruning group members.
#include "ApiState.h"
#include "ContactObject.h"
#include "GroupObject.h"
#include "HeldHandle.h"
#include "StoreText.h"
#include "UserProfile.h"

#include <api/Contacts.h>
#include <api/Groups.h>
#include <api/Handles.h>
#include <api/Services.h>

#include <vector>

ContactHandle QV_CreateContact(const ContactData* record)
{
    HandleBlock* handle = NewHandleBlock<ContactObject>();
    if (record)
        ObjectOf<ContactObject>(handle)->Set(*record, true, handle);
    return handle;
}

void QV_SetContactData(ContactHandle contact, const ContactData* record, int32_t silent)
{
    auto* object = ObjectOf<ContactObject>(contact);
    if (object && record)
        object->Set(*record, silent != 0, contact);
}

void QV_GetContactData(ContactHandle contact, ContactData* record)
{
    auto* object = ObjectOf<ContactObject>(contact);
    if (object && record)
        object->Get(*record);
}

int64_t QV_GetContactID(ContactHandle contact)
{
    auto* object = ObjectOf<ContactObject>(contact);
    return object ? object->Id() : 0;
}

void QV_ReleaseContact(ContactHandle contact)
{
    DropReference<ContactObject>(contact);
}

Subscription* QV_ContactSubscribe(EventCallback callback, ContactHandle contact, void* context)
{
    auto* object = ObjectOf<ContactObject>(contact);
    return object ? object->Notifier().Subscribe(callback, context, false) : nullptr;
}

void QV_SetCustomNicknameForContact(ContactHandle contact, const char* nickname)
{
    auto* object = ObjectOf<ContactObject>(contact);
    if (!object || !object->Service())
        return;
    std::string section = AccountSection(object->Service());
    if (section.empty())
        return;
    ServiceData service = ServiceDataOf(object->Service());
    std::string path = section + "." + (service.type ? std::string(object->Key()) : std::to_string(object->Id()));
    std::string_view text = TextOf(nickname);
    SetUserDataAttribute(path, text);
    SendProfileUpdate("user_data." + path, text);

    ContactData record {};
    record.size = sizeof record;
    record.mask = kContactMaskCustomNickname;
    std::string copy(text);
    record.customNickname = copy.c_str();
    object->Set(record, false, contact);
}

void QV_PruneContacts(int32_t byService, ServiceHandle service, int32_t byStatus, int32_t status)
{
    // Snapshots throughout: removing a member notifies subscribers, who may change the groups.
    std::vector<OwnedGroup> groups;
    for (const auto& [id, group] : ApiState::Get().groups)
        groups.emplace_back(AddReference(group));
    for (const OwnedGroup& group : groups) {
        auto* object = ObjectOf<GroupObject>(group.Get());
        if (!object)
            continue;
        for (HandleBlock* member : object->MemberHandles()) {
            if (!object->GetMember(member, nullptr))
                continue;
            auto* contact = ObjectOf<ContactObject>(member);
            if (byStatus && contact->OnlineStatus() != status)
                continue;
            if (byService && contact->Service() != service)
                continue;
            object->RemoveMember(member);
        }
    }
}
