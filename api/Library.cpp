// Exports of the library's life, identifiers, audio lock and plug-in list.
#include <api/Names.h>
#include <api/Library.h>

#include <api/Events.h>

#include "ApiState.h"
#include "UnreadLists.h"

int32_t QV_GetLUID(void)
{
    int32_t& counter = ApiState::Get().luid;
    int32_t value = counter;
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1);
    return value;
}

void QV_AudioLock(void)
{
    ++ApiState::Get().audioLock;
}

int32_t QV_AudioTryLock(void)
{
    int32_t& counter = ApiState::Get().audioLock;
    if (counter != 0)
        return 0;
    ++counter;
    return 1;
}

void QV_AudioUnlock(void)
{
    --ApiState::Get().audioLock;
}

void QV_PluginAdd(Plugin* plugin)
{
    ApiState::Get().plugins.push_back(plugin);
}

void QV_PluginStartAll(void)
{
    // By index: a plug-in's Start may add to the list.
    auto& plugins = ApiState::Get().plugins;
    for (size_t i = 0; i < plugins.size(); ++i)
        plugins[i]->Start();
}

void QV_PluginStopAll(void)
{
    auto& plugins = ApiState::Get().plugins;
    for (size_t i = 0; i < plugins.size(); ++i) {
        if (plugins[i]->started == 1)
            plugins[i]->Stop();
    }
}

int32_t QV_Cleanup_User(void)
{
    return ApiState::Get().CleanupUser();
}

void QV_PruneMessages(void)
{
    PruneUnreadLists();
}

void QV_API_Cleanup(void)
{
    ApiState::Destroy();
}

int32_t QV_GetPremiumState(void)
{
    constexpr int32_t kPremium = 0x800;
    constexpr int32_t kPremiumExtended = 0x100000;
    int32_t privileges = QV_GetVariantLong(kVariantPrivileges);
    if (!(privileges & kPremium))
        return 0;
    return (privileges & kPremiumExtended) ? 2 : 1;
}

BOOL QV_Exit(void)
{
    auto window = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
    return PostMessageW(window, WM_CLOSE, 0, 0);
}
