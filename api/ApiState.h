#pragma once

#include <api/Library.h>
#include <api/Types.h>

#include "Observable.h"
#include "Variant.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Setting;
class UnreadLists;

// Events and variants are looked up by name on every raise and every read: hashed, not walked
// down a tree of names sharing their first letters. Exact and case-sensitive.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
template <typename T>
using NameTable = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct NamedFunction {
    NamedFunctionProc proc { nullptr };
    void* context { nullptr };
};

// Everything the program and its plug-ins share, one per process, created by the first call
// into the library and destroyed by QV_API_Cleanup. The library holds no lock: all of it is used
// from the UI thread.
//
// Members are destroyed in the reverse of their order here, which is the order the library's
// cleanup requires: named functions, events, services and service types, unread lists,
// variants, settings, groups, plug-ins.
class ApiState {
public:
    // The state, created on first use.
    static ApiState& Get();
    // The state when it exists, without creating it.
    static ApiState* Existing();
    // Runs the library's cleanup and destroys the state; a later Get starts afresh.
    static void Destroy();

    // A raise or a set holds a reference of its own: a callback may clean the whole library up.
    const std::shared_ptr<Observable>& FindOrAddEvent(const char* name);
    const std::shared_ptr<Variant>& FindOrAddVariant(const char* name);

    // Forgets the signed-in user; returns what raising "user/changed" returns.
    int32_t CleanupUser();

    // The ordered name-keyed maps compare names byte by byte, a prefix sorting first: exact and
    // case-sensitive.
    std::vector<Plugin*> plugins;
    std::map<int64_t, GroupHandle> groups;
    std::map<std::string, std::shared_ptr<Setting>, std::less<>> settings;
    NameTable<std::shared_ptr<Variant>> variants;
    std::unique_ptr<UnreadLists> unread;
    std::vector<ServiceTypeHandle> serviceTypes;
    std::vector<ServiceHandle> services;
    NameTable<std::shared_ptr<Observable>> events;
    std::map<std::string, NamedFunction, std::less<>> functions;
    int32_t audioLock { 0 };
    ServiceHandle primaryService { nullptr };
    int32_t luid { 32768 };

    ~ApiState();

private:
    ApiState() = default;
    void CreateProfileMaps();
    void ReleaseProfileMaps();
};

// A null name counts as the empty name.
inline const char* NameOrEmpty(const char* name)
{
    return name ? name : "";
}
