// Handles of the shared object store: every service, service type, contact, group, message
// and data map is reached through one reference-counted block for its whole life. A handle
// returned by a create, get or duplicate call carries one reference that its caller releases.
#pragma once

#include <api/Types.h>

// Adds one reference to a group (not null); returns the handle.
QV_API GroupHandle QV_DuplicateGroupHandle(GroupHandle group);
// Adds one reference to a message (not null); returns the handle.
QV_API MessageHandle QV_DuplicateMessageHandle(MessageHandle message);
// Adds one reference to a contact; null gives null.
QV_API ContactHandle QV_DuplicateContactHandle(ContactHandle contact);
// Adds one reference to a service; null gives null.
QV_API ServiceHandle QV_DuplicateServiceHandle(ServiceHandle service);
// Adds one reference to a service type; null gives null.
QV_API ServiceTypeHandle QV_DuplicateServiceTypeHandle(ServiceTypeHandle type);
// Adds one reference to a data map; null gives null.
QV_API DataMapHandle QV_DuplicateDataMapHandle(DataMapHandle map);
// The number of references held on any handle (not null); 1 means only the asker.
QV_API int32_t QV_GetHandleReferenceCount(HandleBlock* handle);

// Drops one reference; destroys the group at zero; null is ignored.
QV_API void QV_ReleaseGroup(GroupHandle group);
// Drops one reference; destroys the message at zero; null is ignored.
QV_API void QV_ReleaseMessage(MessageHandle message);
// Drops one reference; destroys the contact at zero; null is ignored.
QV_API void QV_ReleaseContact(ContactHandle contact);
// Drops one reference; the release that ends the service unlists it first; null is ignored.
QV_API void QV_ReleaseService(ServiceHandle service);
// Drops one reference (not null); destroys at zero; never unlists the type.
QV_API void QV_ReleaseServiceType(ServiceTypeHandle type);
