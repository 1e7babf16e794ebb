#include "ApiState.h"

#include "Setting.h"
#include "UnreadLists.h"

namespace {

ApiState* s_state = nullptr;

template <typename T>
std::shared_ptr<T> FindOrAdd(std::map<std::string, std::shared_ptr<T>, std::less<>>& map, const char* name,
                             auto make)
{
    std::string_view key(NameOrEmpty(name));
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    auto object = make(std::string(key));
    map.emplace(std::string(key), object);
    return object;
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
    // (object store) release the cached primary service handle here.
    state.CleanupUser();
    state.ReleaseProfileMaps();
    delete s_state;
    s_state = nullptr;
}

ApiState::~ApiState() = default;

std::shared_ptr<Observable> ApiState::FindOrAddEvent(const char* name)
{
    return FindOrAdd(events, name, [](std::string) { return std::make_shared<Observable>(); });
}

std::shared_ptr<Variant> ApiState::FindOrAddVariant(const char* name)
{
    return FindOrAdd(variants, name, [](std::string key) { return std::make_shared<Variant>(std::move(key)); });
}

int32_t ApiState::CleanupUser()
{
    // (object store) clear the data maps of "my_profile/user_acl" and "my_profile/user_data",
    // release every group-map entry (taking the map's entries out first), prune the unread lists.
    return FindOrAddEvent("user/changed")->Raise(nullptr);
}

void ApiState::CreateProfileMaps()
{
    // (object store) create an empty data map for "my_profile/user_acl" and one for
    // "my_profile/user_data" and store each with the variant's pointer setter.
}

void ApiState::ReleaseProfileMaps()
{
    // (object store) for "my_profile/user_acl" then "my_profile/user_data": when the variant holds
    // a data map, set the variant's pointer to 0 and release the map.
}
