// The names of the location plug-in: its settings and the events its parts raise to one another
// and to whoever shows its state, each with its value or parameter.
#pragma once

#include <cstdint>

// Settings.
// Integer, default 0: the location mode last chosen with storing (0 off, 1 by hand, 2 beacons,
// 3 beacons and GPS).
inline constexpr const char* kSettingLocationMode = "location/mode";
// Integer, default 0: 1 once the user agreed to the disclaimer.
inline constexpr const char* kSettingLocationOptIn = "location/optin";
// Text, default empty: the "%lli" id of the user who agreed; another user must agree anew.
inline constexpr const char* kSettingLocationLastUser = "location/lastuser";

// Events, each raised with parameter 0.
// Signed in: the plug-in's state may be shown.
inline constexpr const char* kEventLocationShow = "location/show_plugin";
// Signed out: the plug-in's state is hidden.
inline constexpr const char* kEventLocationHide = "location/hide_plugin";
// The location mode changed.
inline constexpr const char* kEventLocationModeChanged = "location/mode_changed";
// An asynchronous beacon or location provider finished its refresh.
inline constexpr const char* kEventBeaconProviderRefreshed = "Location/BPRefreshed";
inline constexpr const char* kEventLocationProviderRefreshed = "Location/LPRefreshed";
// Every provider of the beacon or the location side finished its refresh.
inline constexpr const char* kEventBeaconRefreshComplete = "Location/BPRefreshComplete";
inline constexpr const char* kEventLocationRefreshComplete = "Location/LPRefreshComplete";
// Both sides finished a refresh (the report follows in the automatic modes).
inline constexpr const char* kEventAllProvidersRefreshed = "location/all_providers_refreshed";

// The location modes.
inline constexpr int32_t kLocationModeOff = 0;
inline constexpr int32_t kLocationModeManual = 1;
inline constexpr int32_t kLocationModeBeacons = 2;
inline constexpr int32_t kLocationModeGps = 3;
