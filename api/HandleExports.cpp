// Duplicating handles and reading their counts: the same for every object kind.
#include "HeldHandle.h"

#include <api/Handles.h>

GroupHandle QV_DuplicateGroupHandle(GroupHandle group)
{
    return AddReference(group);
}

MessageHandle QV_DuplicateMessageHandle(MessageHandle message)
{
    return AddReference(message);
}

ContactHandle QV_DuplicateContactHandle(ContactHandle contact)
{
    return AddReference(contact);
}

ServiceHandle QV_DuplicateServiceHandle(ServiceHandle service)
{
    return AddReference(service);
}

ServiceTypeHandle QV_DuplicateServiceTypeHandle(ServiceTypeHandle type)
{
    return AddReference(type);
}

int32_t QV_GetHandleReferenceCount(HandleBlock* handle)
{
    return handle ? handle->referenceCount : 0;
}
