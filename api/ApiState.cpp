#include "ApiState.h"

#include "Setting.h"
#include "UnreadLists.h"

#include <api/Names.h>
#include <api/DataMaps.h>
#include <api/Events.h>
#include <api/Handles.h>

namespace {

ApiState* s_state = nullptr;

template <typename T>
const std::shared_ptr<T>& FindOrAdd(NameTable<std::shared_ptr<T>>& map, const char* name, auto make)
{
    std::string_view key(NameOrEmpty(name));
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    return map.emplace(std::string(key), make(std::string(key))).first->second;
}

}

ApiState& ApiState::Get()
{
    if (!s_state) {
        s_state = new ApiState;
        // After the pointer is set: making the maps goes through the library's own exports.
        s_state->CreateProfileMaps();
    }
    return *s_state;
}

ApiState* ApiState::Existing()
{
    return s_state;
}

void ApiState::Destroy()
{
    if (!s_state)
        return;
    ApiState& state = *s_state;
    // The user's end is told first: its subscribers may still ask for the primary service, which
    // would otherwise be made anew and outlive the library.
    state.CleanupUser();
    QV_ReleaseService(std::exchange(state.primaryService, nullptr));
    state.ReleaseProfileMaps();
    delete s_state;
    s_state = nullptr;
}

ApiState::~ApiState() = default;

const std::shared_ptr<Observable>& ApiState::FindOrAddEvent(const char* name)
{
    return FindOrAdd(events, name, [](std::string) { return std::make_shared<Observable>(); });
}

const std::shared_ptr<Variant>& ApiState::FindOrAddVariant(const char* name)
{
    return FindOrAdd(variants, name, [](std::string key) { return std::make_shared<Variant>(std::move(key)); });
}

int32_t ApiState::CleanupUser()
{
    for (const char* name : { kVariantUserAcl, kVariantUserData }) {
        if (auto map = static_cast<DataMapHandle>(QV_GetVariantPtr(name)))
            QV_ClearDataMap(map);
    }
    // The whole map is taken out first: a group's end is told to its subscribers, who must not
    // find it, or any group already gone, while they walk the groups.
    std::map<int64_t, GroupHandle> leaving;
    leaving.swap(groups);
    for (auto& [id, group] : leaving)
        QV_ReleaseGroup(group);
    PruneUnreadLists();
    // Held for the call, as every raise holds its event.
    std::shared_ptr<Observable> event = FindOrAddEvent(kEventUserChanged);
    return event->Raise(nullptr);
}

void ApiState::CreateProfileMaps()
{
    QV_SetVariantPtr(kVariantUserAcl, QV_CreateDataMap());
    QV_SetVariantPtr(kVariantUserData, QV_CreateDataMap());
}

void ApiState::ReleaseProfileMaps()
{
    for (const char* name : { kVariantUserAcl, kVariantUserData }) {
        if (auto map = static_cast<DataMapHandle>(QV_GetVariantPtr(name))) {
            QV_SetVariantPtr(name, nullptr);
            QV_ReleaseDataMap(map);
        }
    }
}
