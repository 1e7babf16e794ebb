// Services, service types and the extended account data kept in the user's profile.
#include "ApiState.h"
#include "HeldHandle.h"
#include "ServiceObject.h"
#include "ServiceTypeObject.h"
#include "StoreText.h"
#include "UserProfile.h"

#include <api/DataMaps.h>
#include <api/Handles.h>
#include <api/Profile.h>
#include <api/Services.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Walks the listed services that are not dropped bridges.
template <typename Visit>
void ForEachVisibleService(Visit visit)
{
    for (HandleBlock* service : ApiState::Get().services) {
        auto* object = ObjectOf<ServiceObject>(service);
        if (object && object->State() == kServiceStateDropped)
            continue;
        if (!visit(service))
            return;
    }
}

}

ServiceHandle QV_CreateService(ServiceData* record)
{
    HandleBlock* handle = NewHandleBlock<ServiceObject>();
    if (record)
        ObjectOf<ServiceObject>(handle)->Set(*record, handle);
    ApiState::Get().services.push_back(handle);
    return handle;
}

void QV_SetServiceData(ServiceHandle service, ServiceData* record)
{
    auto* object = ObjectOf<ServiceObject>(service);
    if (object && record)
        object->Set(*record, service);
}

void QV_GetServiceData(ServiceHandle service, ServiceData* record)
{
    if (!record)
        return;
    auto* object = ObjectOf<ServiceObject>(service);
    if (!object) {
        record->type = nullptr;
        return;
    }
    object->Get(*record);
}

void QV_ReleaseService(ServiceHandle service)
{
    if (!service)
        return;
    if (service->referenceCount == 1) {
        if (ApiState* state = ApiState::Existing()) {
            auto& list = state->services;
            auto it = std::find(list.begin(), list.end(), service);
            if (it != list.end())
                list.erase(it);
        }
    }
    DropReference<ServiceObject>(service);
}

ServiceHandle QV_GetPrimaryService(void)
{
    ApiState& state = ApiState::Get();
    if (!state.primaryService) {
        ServiceData record {};
        record.size = sizeof record;
        state.primaryService = QV_CreateService(&record);
    }
    return AddReference(state.primaryService);
}

void QV_GetServices(ServiceHandle* out, uint32_t* count)
{
    if (!count)
        return;
    uint32_t room = *count;
    *count = 0;
    ForEachVisibleService([&](HandleBlock* service) {
        if (!out) {
            ++*count;
            return true;
        }
        if (*count >= room)
            return false;
        out[(*count)++] = AddReference(service);
        return true;
    });
}

ServiceHandle QV_GetServiceByIndex(int32_t index)
{
    HandleBlock* found = nullptr;
    int32_t position = 0;
    ForEachVisibleService([&](HandleBlock* service) {
        if (position++ == index) {
            found = service;
            return false;
        }
        return true;
    });
    return AddReference(found);
}

Subscription* QV_ServiceSubscribe(EventCallback callback, ServiceHandle service, void* context)
{
    auto* object = ObjectOf<ServiceObject>(service);
    return object ? object->Notifier().Subscribe(callback, context, false) : nullptr;
}

void QV_GetExtendedServiceData(ServiceHandle service, ExtendedServiceData* record)
{
    auto* object = ObjectOf<ServiceObject>(service);
    DataMapHandle profile = UserDataMap();
    if (!object || !record || !profile)
        return;
    struct Outline {
        const char* word;
        uint32_t bit;
        const char* ExtendedServiceData::*field;
        void (ServiceObject::*store)(std::string);
        const std::string& (ServiceObject::*stored)() const;
    };
    static const Outline outlines[] = {
        { "statusoutline", kExtendedMaskStatusOutline, &ExtendedServiceData::statusOutline,
          &ServiceObject::SetStatusOutline, &ServiceObject::StatusOutline },
        { "nicknameoutline", kExtendedMaskNicknameOutline, &ExtendedServiceData::nicknameOutline,
          &ServiceObject::SetNicknameOutline, &ServiceObject::NicknameOutline },
    };
    for (const Outline& outline : outlines) {
        // The bridge id is asked for each text: the bridge may have gone in between.
        std::string section = AccountSection(service);
        if (section.empty())
            return;
        std::string path = section + "." + outline.word;
        char* text = nullptr;
        int32_t length = 0;
        QV_GetNestedAttribute(profile, path.c_str(), &text, &length);
        // Stored again only when it changed: the texts an earlier read handed out stay valid.
        const std::string_view now = text && length > 0 ? std::string_view(text, static_cast<size_t>(length))
                                                        : std::string_view();
        if ((object->*outline.stored)() != now)
            (object->*outline.store)(std::string(now));
        if (!now.empty()) {
            record->mask |= outline.bit;
            record->*outline.field = (object->*outline.stored)().c_str();
        }
        QV_FreeNestedAttribute(&text);
    }
}

void QV_SetExtendedServiceData(ServiceHandle service, const ExtendedServiceData* record)
{
    auto* object = ObjectOf<ServiceObject>(service);
    if (!object || !record)
        return;
    if (record->statusOutline)
        object->SetStatusOutline(record->statusOutline);
    if (record->nicknameOutline)
        object->SetNicknameOutline(record->nicknameOutline);
    std::string section = AccountSection(service);
    if (!section.empty()) {
        DataMapHandle update = QV_CreateDataMap();
        const std::pair<const char*, const std::string*> outlines[] = {
            { "statusoutline", &object->StatusOutline() },
            { "nicknameoutline", &object->NicknameOutline() },
        };
        for (const auto& [word, text] : outlines) {
            std::string path = section + "." + word;
            SetUserDataAttribute(path, *text);
            std::string key = "user_data." + path;
            QV_SetDataMapEntry(update, key.c_str(), text->data(), static_cast<int32_t>(text->size()));
        }
        QV_SetSubProfileSection(update);
        QV_ReleaseDataMap(update);
    }
    object->Notifier().Raise(service);
}

void QV_DeleteExtendedServiceData(ServiceHandle service)
{
    if (!ObjectOf<ServiceObject>(service))
        return;
    std::string section = AccountSection(service);
    if (section.empty())
        return;
    SetUserDataAttribute(section, std::string_view());
    SendProfileUpdate("user_data." + section, std::string_view());
}

ServiceTypeHandle QV_CreateServiceType(const ServiceTypeData* record)
{
    HandleBlock* handle = NewHandleBlock<ServiceTypeObject>();
    if (record)
        ObjectOf<ServiceTypeObject>(handle)->Set(*record);
    ApiState::Get().serviceTypes.push_back(handle);
    return handle;
}

void QV_SetServiceTypeData(ServiceTypeHandle type, const ServiceTypeData* record)
{
    auto* object = ObjectOf<ServiceTypeObject>(type);
    if (object && record)
        object->Set(*record);
}

void QV_GetServiceTypeData(ServiceTypeHandle type, ServiceTypeData* record)
{
    auto* object = ObjectOf<ServiceTypeObject>(type);
    if (object && record)
        object->Get(*record);
}

void QV_GetServiceTypes(ServiceTypeHandle* out, uint32_t* count)
{
    if (!count)
        return;
    uint32_t room = out ? *count : 0;
    *count = 0;
    for (HandleBlock* type : ApiState::Get().serviceTypes) {
        if (*count >= room)
            break;
        out[(*count)++] = type;
    }
}

void QV_DeleteServiceType(ServiceTypeHandle type)
{
    if (!type)
        return;
    // Unlisted by value, before the creator's reference goes, so the list never names a dead type.
    if (ApiState* state = ApiState::Existing()) {
        auto& list = state->serviceTypes;
        auto it = std::find(list.begin(), list.end(), type);
        if (it != list.end())
            list.erase(it);
    }
    QV_ReleaseServiceType(type);
}

void QV_ReleaseServiceType(ServiceTypeHandle type)
{
    DropReference<ServiceTypeObject>(type);
}
