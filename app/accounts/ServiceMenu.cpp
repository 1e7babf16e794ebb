#include "ServiceMenu.h"

#include "accounts/AddServiceWizard.h"
#include "accounts/ServiceSettingsWindow.h"
#include "shell/ComponentTable.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <cstdio>
#include <vector>

namespace {


struct PresenceEntry {
    const char* phrase;
    int32_t code;
    bool separatorBefore;
};
constexpr PresenceEntry kPresences[] = {
    { "online", kPresenceOnline, false },
    { "away", kPresenceAway, true },
    { "busy", kPresenceBusy, false },
    { "invisible", kPresenceInvisible, false },
    { "offline", kPresenceOffline, true },
};
constexpr int kPresenceCount = 5;

void AppendPhrase(HMENU menu, UINT flags, UINT_PTR id, const char* phrase)
{
    AppendMenuW(menu, MF_STRING | flags, id, Phrase(phrase).c_str());
}

bool IsPrimary(ServiceHandle service)
{
    OwnedService primary(QV_GetPrimaryService());
    return primary.Get() == service;
}


}

ServiceMenu::ServiceMenu(ServiceHandle service, bool allowAllServices)
    : m_service(service)
    , m_allowAllServices(allowAllServices)
{
    // Fresh ids never collide with another menu's.
    for (uint32_t& id : m_ids)
        id = static_cast<uint32_t>(QV_GetLUID());
}

HMENU ServiceMenu::BuildPresences(int first, int32_t checkedPresence)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    for (int i = 0; i < kPresenceCount; ++i) {
        const PresenceEntry& entry = kPresences[i];
        if (entry.separatorBefore)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendPhrase(menu, entry.code == checkedPresence ? MF_CHECKED : 0, m_ids[first + i], entry.phrase);
    }
    return menu;
}

HMENU ServiceMenu::Build()
{
    ServiceData data = ServiceDataOf(m_service);
    const bool primary = IsPrimary(m_service);
    HMENU own = BuildPresences(kOwnFirst, data.autoConnect);
    if (!own)
        return nullptr;
    if (primary) {
        if (data.autoConnect == 0) {
            AppendMenuW(own, MF_SEPARATOR, 0, nullptr);
            AppendPhrase(own, 0, m_ids[kEdit], "sign in as");
        } else if (data.state != 0) {
            AppendMenuW(own, MF_SEPARATOR, 0, nullptr);
            AppendPhrase(own, 0, m_ids[kEdit], "edit service");
        }
    } else {
        AppendMenuW(own, MF_SEPARATOR, 0, nullptr);
        AppendPhrase(own, 0, m_ids[kEdit], "edit service");
        AppendPhrase(own, 0, m_ids[kRemove], "remove service");
    }
    uint32_t count = 0;
    QV_GetServices(nullptr, &count);
    if (!m_allowAllServices || count <= 1 || !primary)
        return own;
    // No check mark in the all-services list: the services' presences may differ.
    HMENU all = BuildPresences(kAllFirst, -1);
    HMENU outer = all ? CreatePopupMenu() : nullptr;
    if (!outer) {
        // Half a menu is none.
        DestroyMenu(own);
        if (all)
            DestroyMenu(all);
        return nullptr;
    }
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(own), Phrase("application name").c_str());
    AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(all), Phrase("all services").c_str());
    return outer;
}

void ServiceMenu::OpenSettings(ServiceHandle service, int32_t presence)
{
    ServiceData data = ServiceDataOf(service);
    // A bridge that is not in effect runs its registration again instead.
    if (data.type && data.state == 0) {
        if (AddServiceWizard* wizard = GetAddServiceWizard()) {
            wizard->EditService(service);
            wizard->Show();
        }
        return;
    }
    if (ServiceSettingsWindow* window = GetServiceSettingsWindow()) {
        window->SetService(service, presence);
        window->Show();
    }
}

intptr_t ServiceMenu::SetPresence(ServiceHandle service, int32_t presence)
{
    char name[64];
    std::snprintf(name, sizeof name, "Service/%p/SetPresenceStatus", static_cast<void*>(service));
    return QV_CallFunction(name, &presence);
}

bool ServiceMenu::Execute(UINT id)
{
    if (id == 0)
        return false;
    bool listed = false;
    for (const OwnedService& service : OwnedServices())
        listed = listed || service.Get() == m_service;
    if (!listed)
        return false; // removed while the menu was open

    if (id == m_ids[kRemove]) {
        std::u16string prompt = Phrase("delete service (prompt)");
        std::u16string title = Phrase("delete service (title)");
        if (MessageBoxW(GetForegroundWindow(), prompt.c_str(), title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        char name[64];
        std::snprintf(name, sizeof name, "Service/%p/Delete", static_cast<void*>(m_service));
        QV_CallFunction(name, nullptr);
        return true;
    }

    if (id == m_ids[kEdit]) {
        OpenSettings(m_service, 1);
        return true;
    }

    int position = -1;
    for (int i = 0; i < kPresenceCount * 2; ++i)
        if (id == m_ids[i])
            position = i;
    if (position < 0)
        return false;
    const int32_t presence = kPresences[position % kPresenceCount].code;
    const bool own = position < kAllFirst;
    if (own || presence == kPresenceOnline) {
        // A sign-in the plug-in refuses (no account stored, or not offline) is for the user to
        // make in the service's settings.
        if (SetPresence(m_service, presence) == 0 && presence != 0)
            OpenSettings(m_service, presence);
        if (own)
            return true;
    }
    for (const OwnedService& service : OwnedServices())
        if (service.Get() != m_service)
            SetPresence(service.Get(), presence);
    SetPresence(m_service, presence);
    return true;
}
