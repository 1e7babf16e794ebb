// The one window in which the user edits one account: the user's own on the messaging service or
// a bridged one. Its pages follow the service and whether it is in effect: signing in (or
// registering) while it is not; while it is, the identity and, for the user's own account, the
// public profile, the location and who sees it, and the block list.
#pragma once

#include "shell/ComponentTable.h"

#include <api/OwnedHandle.h>
#include <api/Types.h>
#include <toolkit/TabbedForm.h>

#include <cstdint>

class ServiceSettingsWindow : public TabbedForm, public SingleInstance<ServiceSettingsWindow> {
public:
    ServiceSettingsWindow();
    ~ServiceSettingsWindow() override;

    void OnInit() override;
    // Replaces the pages by those of the service; `presence` is what the sign-in page offers to
    // sign in as.
    void SetService(ServiceHandle service, int32_t presence);
    ServiceHandle Service() const { return m_service.Get(); }

private:
    OwnedService m_service;
};
