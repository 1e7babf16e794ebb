#include "TodayPlugin.h"

#include "GlimmetModule.h"
#include "GlimmetNames.h"
#include "GlimmetSharedData.h"
#include "HomePlugin.h"
#include "HomeSchemeInstaller.h"
#include "TodayItem.h"

#include <api/Api.h>
#include <common/TextConversion.h>

#include <utility>

namespace {

TodayPlugin* s_plugin = nullptr;

// The shared copies change only for the premium state that carries the item.
constexpr int32_t kItemPremiumState = 2;

}

TodayPlugin& GetTodayPlugin()
{
    if (!s_plugin)
        s_plugin = new TodayPlugin();
    return *s_plugin;
}

void DeleteTodayPlugin()
{
    delete static_cast<TodayPluginDeletion*>(s_plugin);
    s_plugin = nullptr;
}

TodayPlugin::~TodayPlugin() = default;

void TodayPlugin::Start()
{
    if (GlimmetSharedData* data = GetGlimmetSharedData())
        data->running = 1;
    started = 1;

    const OwnedService primary(QV_GetPrimaryService());
    m_serviceSubscription.Reset(QV_ServiceSubscribe(&TodayPlugin::OnServiceChanged, primary.Get(), this));
    m_stateSubscription.Reset(QV_VariantSubscribe(&TodayPlugin::OnServiceChanged, kVariantConnectionState, this));
    m_unreadSubscription.Reset(QV_VariantSubscribe(&TodayPlugin::OnUnreadChanged, kVariantUnreadCount, this));
    m_enabledSubscription.Reset(QV_EventSubscribe(&TodayPlugin::OnGlimmetEnabled, kEventGlimmetEnabled, this, 0));
    m_uninstallSubscription.Reset(QV_EventSubscribe(&TodayPlugin::OnUninstall, kEventUninstall, this, 0));

    // The option always shows whether the item really is there.
    const bool installed = IsItemInstalled();
    QV_SetSettingLong(kSettingGlimmet, installed ? 1 : 0);
    if (installed)
        PostMessageW(HWND_BROADCAST, WM_WININICHANGE, kHomeSettingsChange, 0);
    RefreshTodayItem();
}

void TodayPlugin::Stop()
{
    Unsubscribe();
    if (GlimmetSharedData* data = GetGlimmetSharedData())
        data->running = 0;
    started = 0;
    RefreshTodayItem();
}

void TodayPlugin::Unsubscribe()
{
    m_serviceSubscription.Reset();
    m_stateSubscription.Reset();
    m_unreadSubscription.Reset();
    m_enabledSubscription.Reset();
    m_uninstallSubscription.Reset();
}

bool TodayPlugin::IsItemInstalled()
{
    switch (GetPlatformFamily()) {
    case PlatformFamily::kPocketPC:
        return IsTodayItemInstalled();
    case PlatformFamily::kSmartphone:
        return HomeSchemeInstaller::IsInstalled();
    default:
        return false;
    }
}

intptr_t TodayPlugin::OnServiceChanged(void*, void*)
{
    GlimmetSharedData* data = GetGlimmetSharedData();
    if (!data || QV_GetPremiumState() != kItemPremiumState)
        return 0;
    if (const OwnedService primary { QV_GetPrimaryService() }) {
        ServiceData record = ServiceDataOf(primary.Get());
        data->presence = record.state;
        data->requestedPresence = record.autoConnect;
        CopySharedText(data->nickname, record.nickname);
        CopySharedText(data->username, record.userName);
    }
    RefreshTodayItem();
    return 0;
}

intptr_t TodayPlugin::OnUnreadChanged(void*, void*)
{
    GlimmetSharedData* data = GetGlimmetSharedData();
    if (!data || QV_GetPremiumState() != kItemPremiumState)
        return 0;
    data->unreadCount = QV_GetVariantLong(kVariantUnreadCount);
    RefreshTodayItem();
    return 0;
}

intptr_t TodayPlugin::OnGlimmetEnabled(void*, void*)
{
    const bool enable = QV_GetSettingLong(kSettingGlimmet, 0) != 0;
    switch (GetPlatformFamily()) {
    case PlatformFamily::kPocketPC:
        if (enable)
            InstallTodayItem();
        else
            RemoveTodayItem();
        break;
    case PlatformFamily::kSmartphone:
        if (enable)
            DllRegisterServer();
        HomeSchemeInstaller::Apply(enable);
        break;
    default:
        return 0;
    }
    // The option shows what is there; an item that could not be put there is told, not hidden.
    const bool installed = IsItemInstalled();
    if (installed != enable)
        QV_SetSettingLong(kSettingGlimmet, installed ? 1 : 0);
    if (enable && !installed) {
        const WideString text = Utf8ToWide(QV_GetPhrase("home screen item not added"));
        const WideString caption = Utf8ToWide(QV_GetPhrase("application name"));
        MessageBoxW(static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), text.c_str(), caption.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}

intptr_t TodayPlugin::OnUninstall(void*, void*)
{
    switch (GetPlatformFamily()) {
    case PlatformFamily::kPocketPC:
        RemoveTodayItem();
        break;
    case PlatformFamily::kSmartphone:
        HomeSchemeInstaller::Apply(false);
        DllUnregisterServer();
        break;
    default:
        break;
    }
    return 0;
}
