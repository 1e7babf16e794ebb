#include "LocationOverviewItem.h"

#include "LocationModule.h"
#include "LocationNames.h"
#include "LocationOptInDialog.h"
#include "LocationPlugin.h"
#include "LocationProviderManager.h"
#include "ManualLocationWizard.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <common/TimeOfDay.h>
#include <language/CountedPhrase.h>
#include <language/Phrase.h>

#include <cstdio>
#include <utility>
#include <cstring>

namespace {

constexpr const char* kSectionKey = "LOCATION";
constexpr WORD kIconResource = 101;
// A position's age is shown from two whole hours on, in days from a day on.
constexpr int64_t kAgeShownFromHours = 2;
constexpr size_t kCoordinatesSize = 128;

// The section, made on first use and kept: the home window hands out the same one again.
void*& LocationSection()
{
    static void* section = nullptr;
    return section;
}

void* CreateSection()
{
    const std::string title = QV_GetPhrase("location");
    HomeSectionRecord record {};
    record.size = sizeof record;
    record.name = kSectionKey;
    record.title = title.c_str();
    record.insertFirst = 0;
    return reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewCreateSection, &record));
}

struct ModeTexts {
    const char* title;
    const char* subtitle;
};

ModeTexts TextsOf(int32_t mode)
{
    switch (mode) {
    case kLocationModeManual:
        return { "manual location", "manual location (footer)" };
    case kLocationModeBeacons:
        return { "auto location", "location scanning" };
    case kLocationModeGps:
        return { "gps location", "location scanning" };
    default:
        return { "location disabled", "location disabled (footer)" };
    }
}

bool IsItem(const void* item, const void* mine)
{
    return mine && item == mine;
}

}

LocationOverviewItem::LocationOverviewItem()
{
    const std::pair<EventCallback, const char*> events[] = {
        { &LocationOverviewItem::OnContextMenu, kEventOverviewItemContextMenu },
        { &LocationOverviewItem::OnEnterKey, kEventOverviewItemEnterKey },
        { &LocationOverviewItem::OnLButton, kEventOverviewItemLButton },
        { &LocationOverviewItem::OnChanged, kEventLocationModeChanged },
        { &CallSubscriber<LocationOverviewItem, &LocationOverviewItem::Refresh>, kEventLocationShow },
        { &LocationOverviewItem::OnHide, kEventLocationHide },
        { &LocationOverviewItem::OnChanged, kEventUserDataUpdated },
    };
    for (const auto& [callback, name] : events)
        m_subscriptions.emplace_back(QV_EventSubscribe(callback, name, this, 0));
}

LocationOverviewItem::~LocationOverviewItem()
{
    m_subscriptions.clear(); // deaf before the row goes
    if (m_item)
        QV_CallFunction(kFunctionOverviewDeleteItem, m_item);
    m_item = nullptr;
}

std::string LocationOverviewItem::TitleText(int32_t mode)
{
    return QV_GetPhrase(TextsOf(mode).title);
}

std::string LocationOverviewItem::SubtitleText(int32_t mode)
{
    const std::string plain = QV_GetPhrase(TextsOf(mode).subtitle);
    if (mode == kLocationModeOff)
        return plain;
    LocationData own {};
    own.size = sizeof own;
    if (!QV_GetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own))
        return plain;
    std::string text;
    if ((own.mask & kLocationMaskSource) && own.source == 1)
        text += "*";
    if (own.mask & kLocationMaskName) {
        text.append(own.name, strnlen(own.name, sizeof own.name));
    } else if ((own.mask & kLocationMaskLatitude) && (own.mask & kLocationMaskLongitude)) {
        char coordinates[kCoordinatesSize];
        std::snprintf(coordinates, sizeof coordinates, "%s: %.3f  %s: %.3f", QV_GetPhrase("lat (abbrev)"),
                      static_cast<double>(own.latitude), QV_GetPhrase("lng (abbrev)"), static_cast<double>(own.longitude));
        text += coordinates;
    }
    if (own.mask & kLocationMaskTime) {
        TimeOfDay now;
        CurrentTime(now);
        const int64_t hours = (static_cast<int64_t>(now.seconds) - own.time) / 3600;
        if (hours >= kAgeShownFromHours) {
            const int shown = static_cast<int>(std::min<int64_t>(hours, INT32_MAX));
            text += " (" + (shown < 24 ? FormatCount(QV_GetPhrase("x hours ago"), shown)
                                       : FormatCount(QV_GetPhrase("x days ago"), shown / 24)) + ")";
        }
    }
    return text;
}

void LocationOverviewItem::Refresh()
{
    void*& section = LocationSection();
    if (!section)
        section = CreateSection();
    const int32_t mode = CurrentLocationMode();
    const std::string title = TitleText(mode);
    const std::string subtitle = SubtitleText(mode);
    HomeItemRecord record {};
    record.size = sizeof record;
    record.section = section;
    record.item = m_item;
    record.title = title.c_str();
    record.subtitle = subtitle.c_str();
    record.iconModule = LocationModule();
    record.iconResource = MAKEINTRESOURCEW(kIconResource);
    if (m_item) {
        QV_CallFunction(kFunctionOverviewUpdateStaticItem, &record);
        return;
    }
    m_item = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewAddStaticItem, &record));
    if (!m_item) {
        // The home window that made the section is gone (or none was there yet): ask the one there
        // now for it.
        section = CreateSection();
        record.section = section;
        if (section)
            m_item = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewAddStaticItem, &record));
    }
}

intptr_t LocationOverviewItem::OnHide(void* context, void*)
{
    auto* self = static_cast<LocationOverviewItem*>(context);
    if (self->m_item) {
        QV_CallFunction(kFunctionOverviewDeleteItem, self->m_item);
        self->m_item = nullptr;
    }
    return 0;
}

intptr_t LocationOverviewItem::OnChanged(void* context, void*)
{
    auto* self = static_cast<LocationOverviewItem*>(context);
    if (self->m_item)
        self->Refresh();
    return 0;
}

intptr_t LocationOverviewItem::OnEnterKey(void* context, void* parameter)
{
    auto* self = static_cast<LocationOverviewItem*>(context);
    if (!parameter || !IsItem(*static_cast<void**>(parameter), self->m_item))
        return 0;
    const int32_t mode = CurrentLocationMode();
    if (mode != kLocationModeBeacons && mode != kLocationModeGps)
        LocationPlugin::Get().SetLocationMode(kLocationModeBeacons, true);
    return 1;
}

intptr_t LocationOverviewItem::OnLButton(void* context, void* parameter)
{
    auto* self = static_cast<LocationOverviewItem*>(context);
    auto* tap = static_cast<HomeItemTap*>(parameter);
    if (!tap || !IsItem(tap->item, self->m_item))
        return 0;
    const int32_t mode = CurrentLocationMode();
    if (tap->doubleTap && mode != kLocationModeBeacons && mode != kLocationModeGps)
        LocationPlugin::Get().SetLocationMode(kLocationModeBeacons, true);
    return 1;
}

intptr_t LocationOverviewItem::OnContextMenu(void* context, void* parameter)
{
    auto* self = static_cast<LocationOverviewItem*>(context);
    auto* request = static_cast<HomeItemMenu*>(parameter);
    if (!request || !IsItem(request->item, self->m_item))
        return 0;
    self->ShowMenu(request->x, request->y);
    return 1;
}

void LocationOverviewItem::ShowMenu(int x, int y)
{
    const int32_t mode = CurrentLocationMode();
    const LocationProviderManager* locations = LocationProviderManager::Existing();
    const bool gps = mode == kLocationModeGps || (locations && locations->GpsAvailable());
    HMENU menu = CreatePopupMenu();
    auto add = [&](UINT command, const char* phrase, bool ticked) {
        AppendMenuW(menu, MF_STRING | (ticked ? MF_CHECKED : MF_UNCHECKED), command,
                    Phrase(phrase).c_str());
    };
    if (gps)
        add(kCommandGps, "gps location", mode == kLocationModeGps);
    add(kCommandAutomatic, gps ? "location no gps" : "auto location", mode == kLocationModeBeacons);
    add(kCommandManual, "manual location", mode == kLocationModeManual);
    add(kCommandOff, "location disabled", mode == kLocationModeOff);
    const auto chosen = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                           static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)), nullptr));
    DestroyMenu(menu);
    Choose(chosen);
    // The choice may have been made with the row gone (signed out meanwhile).
    if (m_item)
        Refresh();
}

void LocationOverviewItem::Choose(UINT command)
{
    LocationPlugin& plugin = LocationPlugin::Get();
    switch (command) {
    case kCommandAutomatic:
        plugin.SetLocationMode(kLocationModeBeacons, true);
        break;
    case kCommandGps:
        plugin.SetLocationMode(kLocationModeGps, true);
        break;
    case kCommandOff:
        plugin.SetLocationMode(kLocationModeOff, true);
        break;
    case kCommandManual:
        if (QV_GetSettingLong(kSettingLocationOptIn, 0) == 1 && plugin.IsOptedIn()) {
            OpenManualLocationWizard();
        } else {
            LocationOptInDialog& dialog = LocationOptInDialog::Get();
            dialog.openWizard = true;
            dialog.Show();
        }
        break;
    default:
        break;
    }
}
