// A row of the identity page's list of services: checked, it applies the identity to that service.
// It can be toggled only while its service is signed in, and follows the service as it signs in
// and out.
#pragma once

#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
#include <api/Types.h>
#include <toolkit/CheckItem.h>

class ServiceCheckItem : public CheckItem {
public:
    ServiceCheckItem(ListControl* list, ServiceHandle service, bool checked);

    // The service when the row is enabled and checked, else null.
    ServiceHandle Chosen() const { return isEnabled && isChecked ? m_service.Get() : nullptr; }
    ServiceHandle Service() const { return m_service.Get(); }

private:
    static intptr_t OnServiceChanged(void* context, void* parameter);
    static bool Selectable(ServiceHandle service);

    OwnedService m_service;
    OwnedSubscription m_subscription;
};
