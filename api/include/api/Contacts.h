// Contacts: the people (and bots) the user talks to, on the messaging service or a bridge.
#pragma once

#include <api/Types.h>

struct ContactData {
    uint32_t size;
    uint32_t mask;
    ServiceHandle service;
    int64_t id;
    const char* customNickname;
    const char* userName;
    const char* nickname;
    const char* statusMessage;
    const char* key;
    int32_t onlineStatus;
    int32_t deviceType;
    DataMapHandle userData;
    int32_t reservedValue;
    int32_t privileges;
    int32_t blocked;
    int32_t iconId;
    uint8_t avatarCached;
    uint8_t reserved[7];
};

inline constexpr uint32_t kContactMaskId = 0x1;
inline constexpr uint32_t kContactMaskService = 0x2;
inline constexpr uint32_t kContactMaskUserName = 0x4;
inline constexpr uint32_t kContactMaskNickname = 0x8;
inline constexpr uint32_t kContactMaskStatusMessage = 0x10;
inline constexpr uint32_t kContactMaskOnlineStatus = 0x20;
inline constexpr uint32_t kContactMaskDeviceType = 0x80;
inline constexpr uint32_t kContactMaskUserData = 0x100;
inline constexpr uint32_t kContactMaskReservedValue = 0x200;
inline constexpr uint32_t kContactMaskPrivileges = 0x800;
inline constexpr uint32_t kContactMaskBlocked = 0x1000;
inline constexpr uint32_t kContactMaskCustomNickname = 0x2000;
inline constexpr uint32_t kContactMaskIconId = 0x4000;
inline constexpr uint32_t kContactMaskAvatarCached = 0x8000;

// Privilege bits of a contact and of the variant "my_profile/privileges".
inline constexpr int32_t kPrivilegeTester = 0x800;
inline constexpr int32_t kPrivilegeStaff = 0x1000;
inline constexpr int32_t kPrivilegePest = 0x40000;
inline constexpr int32_t kPrivilegeValidatedEmail = 0x80000;
inline constexpr int32_t kPrivilegePremium = 0x100000;
inline constexpr int32_t kPrivilegeVip = 0x200000;

// (record or null) -> a new contact (one reference), the record applied silently.
QV_API ContactHandle QV_CreateContact(const ContactData* record);
// (contact, record, silent) -> nothing; unless silent, a change notifies the contact's
// subscribers and then raises "contact.changed" with the handle.
QV_API void QV_SetContactData(ContactHandle contact, const ContactData* record, int32_t silent);
// (contact, record) -> nothing; fills every field, the key included; handles without a reference.
QV_API void QV_GetContactData(ContactHandle contact, ContactData* record);
// (contact or null) -> its whole record; all zero but the size for null.
inline ContactData ContactDataOf(ContactHandle contact)
{
    ContactData record {};
    record.size = sizeof record;
    QV_GetContactData(contact, &record);
    return record;
}
// (contact or null) -> the contact's id; 0 for null.
QV_API int64_t QV_GetContactID(ContactHandle contact);
// (contact or null, nickname or null) -> nothing; stores it in the user's profile, sends it and sets it.
QV_API void QV_SetCustomNicknameForContact(ContactHandle contact, const char* nickname);
// (by-service, service, by-status, status) -> nothing; removes the matching members of every mapped group.
QV_API void QV_PruneContacts(int32_t byService, ServiceHandle service, int32_t byStatus, int32_t status);
// (callback, contact, context) -> a subscription told of record changes, parameter the handle.
QV_API Subscription* QV_ContactSubscribe(EventCallback callback, ContactHandle contact, void* context);
