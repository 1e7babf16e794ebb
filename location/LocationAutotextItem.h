// The "[loc]" key: the user's current place, "[name, country]", or the phrase "unknown" in
// brackets while no named place is known. Follows every update of the own profile location.
#pragma once

#include <api/OwnedSubscription.h>

#include "AutotextItem.h"

class LocationAutotextItem final : public AutotextItem {
public:
    LocationAutotextItem();

    void Update() override;

private:

    OwnedSubscription m_userDataSubscription;
};
