// The "[loc]" key: the user's current place, "[name, country]", or the phrase "unknown" in
// brackets while no named place is known. Follows every update of the own profile location.
#pragma once

#include "AutotextItem.h"

class LocationAutotextItem final : public AutotextItem {
public:
    LocationAutotextItem();
    ~LocationAutotextItem() override;

    void Update() override;

private:
    static intptr_t OnUserDataUpdated(void* context, void* parameter);

    Subscription* m_userDataSubscription { nullptr };
};
