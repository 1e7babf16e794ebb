// The names of the events and variants the api library raises or keeps, and of the variants the
// program publishes for every module: each with its parameter or value.
#pragma once

// Events the store raises.
// Parameter: the MessageHandle of a message just received or made (a subscriber may mark it read).
inline constexpr const char* kEventMessagesNew = "messages.new";
// Parameter: the MessageHandle of a received message whose last piece has arrived.
inline constexpr const char* kEventMessagesNewComplete = "messages.new.complete";
// Parameter: the MessageHandle of a message the user sends; the plug-in of its service sends it.
inline constexpr const char* kEventMessagesNewOutgoing = "messages.new.outgoing";
// Parameter: the ContactHandle whose record changed.
inline constexpr const char* kEventContactChanged = "contact.changed";
// Parameter: the GroupHandle of the contact list (group 0) when the sign-in has renewed it.
inline constexpr const char* kEventGroupChanged = "group.changed";
// Parameter: the GroupHandle added, changed or removed, or null for several.
inline constexpr const char* kEventGroupsChanged = "groups.changed";
// Parameter: none; another user signed in, and every per-user state was forgotten.
inline constexpr const char* kEventUserChanged = "user/changed";
// Parameter: none; "my_profile/user_data" changed.
inline constexpr const char* kEventUserDataUpdated = "my_profile/user_data/updated";
// Parameter: none; "my_profile/user_acl" changed.
inline constexpr const char* kEventUserAclUpdated = "my_profile/user_acl/updated";

// Events of the window toolkit.
// Parameter: none; fonts or colours changed: every window that uses them reads them again and repaints.
inline constexpr const char* kEventGuiRefresh = "GUIRefresh";

// Variants.
// Pointer: the program's main window (HWND), the owner of every message box; null before it exists.
inline constexpr const char* kVariantMainWindow = "core.window.hwnd";
// Integer: the signed-in user's privilege bits.
inline constexpr const char* kVariantPrivileges = "my_profile/privileges";
// Pointer: the DataMapHandle of the user's profile sections, kept by the library.
inline constexpr const char* kVariantUserData = "my_profile/user_data";
// Pointer: the DataMapHandle of who may see each profile section, kept by the library.
inline constexpr const char* kVariantUserAcl = "my_profile/user_acl";
// Integer: the number of unread messages.
inline constexpr const char* kVariantUnreadCount = "messages.unread";

// What the program publishes and raises for every module.
// Pointer: the LayoutManager of the main window's client area.
inline constexpr const char* kVariantMainLayout = "core.window.layout";
// Parameter: none; the main window became active.
inline constexpr const char* kEventSystemActivated = "system/activated";
// Parameter: none; the system asked the program to free memory.
inline constexpr const char* kEventLowMemory = "system/low_memory/alert";
// Parameter: none; the program is being removed: plug-ins take back what they registered outside it.
inline constexpr const char* kEventUninstall = "uninstall";
// Parameter: none; the user switched the home-screen item ("Core/Glimmet") on or off.
inline constexpr const char* kEventGlimmetEnabled = "glimmet.enabled";

// Settings every module reads.
// Integer, default 1: 0 shows contacts' icons instead of their avatars and fetches no avatars.
inline constexpr const char* kSettingShowAvatars = "Display/ShowAvatars";
// Integer, default 0: 1 puts the item on the home screen; the home-screen plug-in writes whether it is there.
inline constexpr const char* kSettingGlimmet = "Core/Glimmet";
// Text: the device path of the program file, which the program writes at each start; its folder
// holds the language files and the plug-ins.
inline constexpr const char* kSettingExecutablePath = "ExecutablePath";
// Integer, default 1: the tabs' and the inputs' size, 0 small, 1 medium, 2 large.
inline constexpr const char* kSettingTabSize = "Display/TabSize";
// Integer, default 1: the contact rows' size, 0 small, 1 medium, 2 large.
inline constexpr const char* kSettingListSize = "Display/CList/Size";
// Integer, default 0: 1 gives each group a tab of its own in the contact list.
inline constexpr const char* kSettingTabPerGroup = "Clist/TabPerGroup";
// Integer, default 0: 1 shows members joining and leaving in the group's chat.
inline constexpr const char* kSettingGroupTraffic = "Display/GroupTraffic";
// Integer, default 0: the chosen language's id, 0 for none chosen.
inline constexpr const char* kSettingLanguage = "Region/Language";
// Integer, default 0: 1 gives distances in kilometres.
inline constexpr const char* kSettingMetricUnits = "Region/UseMetricUnits";
// Integer, default 1: nonzero saves power: longer waits before connecting again.
inline constexpr const char* kSettingPowerSave = "advanced.powersave";

// Names the program shares with the phone's shell.
// The registered message that brings the running program to the front: a second start, the tray
// icon and the home-screen item broadcast it.
inline constexpr const char16_t* kActivateMessage = u"YARVO_ACTIVATE";
// The home-screen item's class, as the registry and the home screen's scheme write it.
inline constexpr const char* kGlimmetClassText = "{B9B490F7-3B5B-4d52-9E7A-507BCFED5A52}";
