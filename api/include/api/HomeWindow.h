// What the program's home window and contact list offer the plug-ins: sections of rows that a
// plug-in fills, the events its rows raise, and the contact's profile and chat. The records'
// layouts are fixed: separately built modules fill them in.
#pragma once

#include <api/Types.h>

#include <cstddef>
#include <cstdint>

// HomeSectionRecord* -> the section handle (a new reference to the one of that name when it
// exists), null without a home window.
inline constexpr const char* kFunctionOverviewCreateSection = "Overview/CreateSection";
// HomeItemRecord* -> the new row's item handle, null without a home window or section.
inline constexpr const char* kFunctionOverviewAddStaticItem = "Overview/AddStaticItem";
// HomeItemRecord* with the row's item handle -> 1; null texts and a missing icon stay as they are.
inline constexpr const char* kFunctionOverviewUpdateStaticItem = "Overview/UpdateStaticItem";
// The item handle itself -> 1, 0 when no section holds it.
inline constexpr const char* kFunctionOverviewDeleteItem = "Overview/DeleteItem";

// Events of the rows made with "Overview/AddStaticItem"; every subscriber sees every row's event.
// Parameter: a pointer to the row's item handle; the Enter or action key on the selected row.
inline constexpr const char* kEventOverviewItemEnterKey = "Overview/Item/OnEnterKey";
// Parameter: HomeItemTap*; the stylus went down on the row.
inline constexpr const char* kEventOverviewItemLButton = "Overview/Item/LButton";
// Parameter: HomeItemMenu*; tap and hold, or the menu key.
inline constexpr const char* kEventOverviewItemContextMenu = "Overview/Item/OnContextMenu";

// The contact handle (not taken over) -> opens a new profile window for the contact.
inline constexpr const char* kFunctionContactProperties = "Contact/Properties";
// The contact handle (not taken over) -> finds or opens the contact's chat and brings it to the front.
inline constexpr const char* kFunctionChatContact = "Messaging/Chat/Contact";
// The group handle (not taken over) -> finds or opens the group's chat and brings it to the front.
inline constexpr const char* kFunctionChatGroup = "Messaging/Chat/Group";

struct HomeSectionRecord {
    uint32_t size;
    // The section's key.
    const char* name;
    // UTF-8.
    const char* title;
    // Nonzero puts a new section before all others.
    uint8_t insertFirst;
    uint8_t unused[3];
};
static_assert(offsetof(HomeSectionRecord, name) == 8 && offsetof(HomeSectionRecord, insertFirst) == 24);

struct HomeItemRecord {
    uint32_t size;
    void* section;
    // Null to add; the row's handle to update.
    void* item;
    // UTF-8; null keeps the row's text on an update.
    const char* title;
    const char* subtitle;
    // Both nonzero: the row's icon.
    HMODULE iconModule;
    LPCWSTR iconResource;
};
static_assert(sizeof(HomeItemRecord) == 56 && offsetof(HomeItemRecord, iconResource) == 48);

struct HomeItemTap {
    void* item;
    // The row's rectangle.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    // 1 for a double tap.
    uint8_t doubleTap;
    uint8_t unused[3];
    int32_t x;
    int32_t y;
    int32_t keys;
};
static_assert(offsetof(HomeItemTap, doubleTap) == 24 && offsetof(HomeItemTap, keys) == 36);

struct HomeItemMenu {
    void* item;
    // Screen coordinates.
    int32_t x;
    int32_t y;
};
static_assert(sizeof(HomeItemMenu) == 16);
