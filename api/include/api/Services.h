// Services (the user's accounts: the primary one and one per bridge) and service types (the
// kinds of bridged network). Records cross as {size, mask, fields}: a set copies the fields
// whose mask bit is set, a get fills them all; texts point into the object.
#pragma once

#include <api/Types.h>

struct ServiceData {
    uint32_t size;
    uint32_t mask;
    ServiceTypeHandle type;
    const char* userName;
    const char* password;
    const char* nickname;
    const char* statusMessage;
    const char* statusText;
    int32_t statusCode;
    int32_t state;
    int32_t autoConnect;
    HMODULE iconModule;
    LPCWSTR iconResource;
    uint8_t notify;
    uint8_t reserved[3];
    DataMapHandle data;
    char passwordDigest[33];
    char key[35];
};

inline constexpr uint32_t kServiceMaskType = 0x1;
inline constexpr uint32_t kServiceMaskUserName = 0x2;
inline constexpr uint32_t kServiceMaskNickname = 0x4;
inline constexpr uint32_t kServiceMaskState = 0x8;
inline constexpr uint32_t kServiceMaskAutoConnect = 0x10;
inline constexpr uint32_t kServiceMaskIcon = 0x20;
inline constexpr uint32_t kServiceMaskStatusText = 0x40;
inline constexpr uint32_t kServiceMaskStatusCode = 0x80;
inline constexpr uint32_t kServiceMaskStatusMessage = 0x100;
inline constexpr uint32_t kServiceMaskPassword = 0x200;
inline constexpr uint32_t kServiceMaskNotify = 0x400;
inline constexpr uint32_t kServiceMaskPasswordDigest = 0x800;
inline constexpr uint32_t kServiceMaskData = 0x1000;

// Presence codes: a contact's online status, a service's state (the presence in force) and its
// auto-connect value (the presence to sign in with).
inline constexpr int32_t kPresenceOffline = 0;
inline constexpr int32_t kPresenceOnline = 1;
inline constexpr int32_t kPresenceAway = 2;
inline constexpr int32_t kPresenceInvisible = 3;
inline constexpr int32_t kPresenceBusy = 5;
// A contact whose presence the server has not told.
inline constexpr int32_t kPresenceUnknown = 100;

// A dropped bridge: listed, but hidden from QV_GetServices and QV_GetServiceByIndex.
inline constexpr int32_t kServiceStateDropped = 101;

struct ServiceTypeData {
    uint32_t size;
    uint32_t mask;
    uint32_t capabilities;
    const char* description;
    const char* code;
    const char* avatarType;
    int32_t avatarWidth;
    int32_t avatarHeight;
    int32_t typeNumber;
    HMODULE firstIconModule;
    int32_t firstIconResource;
    HMODULE secondIconModule;
    int32_t secondIconResource;
};

inline constexpr uint32_t kServiceTypeMaskDescription = 0x1;
inline constexpr uint32_t kServiceTypeMaskCode = 0x2;
inline constexpr uint32_t kServiceTypeMaskSecondIcon = 0x4;
inline constexpr uint32_t kServiceTypeMaskCapabilities = 0x8;
inline constexpr uint32_t kServiceTypeMaskFirstIcon = 0x10;
inline constexpr uint32_t kServiceTypeMaskAvatar = 0x20;

// Capability flags of a service type.
// Identity updates of the autotext item pass.
inline constexpr uint32_t kCapabilityIdentity = 0x1;
// A bridge sends the user's identity again when it comes on.
inline constexpr uint32_t kCapabilityResendIdentity = 0x2;
inline constexpr uint32_t kCapabilityHistory = 0x4;
// Pictures carry a caption.
inline constexpr uint32_t kCapabilityCaptions = 0x40;

struct ExtendedServiceData {
    uint32_t size;
    uint32_t mask;
    const char* statusOutline;
    const char* nicknameOutline;
};

inline constexpr uint32_t kExtendedMaskStatusOutline = 0x1;
inline constexpr uint32_t kExtendedMaskNicknameOutline = 0x2;

// (record, not null) -> a new service (one reference), appended to the service list.
QV_API ServiceHandle QV_CreateService(ServiceData* record);
// (service, record) -> nothing; a password bit also writes its digest back at passwordDigest.
QV_API void QV_SetServiceData(ServiceHandle service, ServiceData* record);
// (service, record) -> nothing; fills every field, handles without a reference.
QV_API void QV_GetServiceData(ServiceHandle service, ServiceData* record);
// (service or null) -> its whole record; all zero but the size for null.
inline ServiceData ServiceDataOf(ServiceHandle service)
{
    ServiceData record {};
    record.size = sizeof record;
    QV_GetServiceData(service, &record);
    return record;
}
// () -> a new reference to the primary service, created on first request.
QV_API ServiceHandle QV_GetPrimaryService(void);
// (out or null, count: in room, out written) -> nothing; listed services not dropped, each
// written with a new reference; a null out only counts them.
QV_API void QV_GetServices(ServiceHandle* out, uint32_t* count);
// (index) -> a new reference to that service among those not dropped, null past the end.
QV_API ServiceHandle QV_GetServiceByIndex(int32_t index);
// (service, record with mask cleared) -> nothing; reads the outlines from the user's profile.
QV_API void QV_GetExtendedServiceData(ServiceHandle service, ExtendedServiceData* record);
// (service or null, record or null) -> nothing; stores the non-null outlines, writes and sends both.
QV_API void QV_SetExtendedServiceData(ServiceHandle service, const ExtendedServiceData* record);
// (service) -> nothing; removes the account's section from the user's profile and the server.
QV_API void QV_DeleteExtendedServiceData(ServiceHandle service);
// (callback, service, context) -> a subscription told of record changes, parameter the handle.
QV_API Subscription* QV_ServiceSubscribe(EventCallback callback, ServiceHandle service, void* context);

// (record, not null) -> a new service type, listed; its creator gives it back with QV_DeleteServiceType.
QV_API ServiceTypeHandle QV_CreateServiceType(const ServiceTypeData* record);
// (type, record) -> nothing; the type number is always copied.
QV_API void QV_SetServiceTypeData(ServiceTypeHandle type, const ServiceTypeData* record);
// (type, record) -> nothing; fills every field.
QV_API void QV_GetServiceTypeData(ServiceTypeHandle type, ServiceTypeData* record);
// (type or null) -> its whole record; all zero but the size for null.
inline ServiceTypeData ServiceTypeDataOf(ServiceTypeHandle type)
{
    ServiceTypeData record {};
    record.size = sizeof record;
    QV_GetServiceTypeData(type, &record);
    return record;
}
// (out, count: in room, out written) -> nothing; the listed types without references.
QV_API void QV_GetServiceTypes(ServiceTypeHandle* out, uint32_t* count);
// (type) -> nothing; releases the creator's reference and unlists the type.
QV_API void QV_DeleteServiceType(ServiceTypeHandle type);
