#include "LocationAutotextItem.h"

#include <api/Api.h>

LocationAutotextItem::LocationAutotextItem()
    : AutotextItem(QV_GetPhrase("my location"), "[loc]", std::string("[") + QV_GetPhrase("unknown") + "]")
{
    m_userDataSubscription.Reset(
        QV_EventSubscribe(&CallSubscriber<LocationAutotextItem, &LocationAutotextItem::Update>,
                          kEventUserDataUpdated, this, 0));
}

void LocationAutotextItem::Update()
{
    newValue = DefaultValue();
    LocationData own {};
    own.size = sizeof own;
    if (QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own)
        && (own.mask & kLocationMaskName)) {
        newValue = std::string("[") + own.name;
        if (own.mask & kLocationMaskCountry)
            newValue += std::string(", ") + own.country;
        newValue += "]";
    }
    Publish();
}
