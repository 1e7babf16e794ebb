#include "UserProfile.h"

#include <api/Names.h>
#include <api/Connection.h>
#include <api/DataMaps.h>
#include <api/Events.h>
#include <api/Functions.h>
#include <api/Profile.h>
#include <api/Services.h>

DataMapHandle UserDataMap()
{
    return static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData));
}

DataMapHandle UserAclMap()
{
    return static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserAcl));
}

void SetUserDataAttribute(const std::string& path, std::string_view value)
{
    DataMapHandle profile = UserDataMap();
    if (!profile)
        return;
    const char* bytes = value.data();
    QV_SetNestedAttribute(profile, path.c_str(), &bytes, static_cast<int32_t>(value.size()));
}

void SendProfileUpdate(const std::string& key, std::string_view value)
{
    DataMapHandle update = QV_CreateDataMap();
    QV_SetDataMapEntry(update, key.c_str(), value.data(), static_cast<int32_t>(value.size()));
    QV_SetSubProfileSection(update);
    QV_ReleaseDataMap(update);
}

std::string AccountSection(HandleBlock* service)
{
    ServiceData record = ServiceDataOf(service);
    if (!record.type)
        return "extbridge.b0";
    BridgeIdRecord bridge { service, 0 };
    QV_CallFunction(kFunctionServiceHandleToBridgeId, &bridge);
    if (bridge.bridgeId == 0)
        return std::string();
    return "extbridge.b" + std::to_string(bridge.bridgeId);
}
