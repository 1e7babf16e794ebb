// What the program's copy of glimmet.dll copies for the home screen's copy to draw: one block of
// 536 bytes that every process of the device loading the library shares, zero when first made.
// Each field is written whole by the program and read without a lock by the shell; a reader that
// sees a mix of old and new fields is put right by the next refresh.
#pragma once

#include <cstddef>
#include <cstdint>

struct GlimmetSharedData {
    // 1 while the program runs with the plug-in started.
    uint8_t running;
    uint8_t reserved[7];
    // The primary service's, UTF-8, NUL-terminated.
    char nickname[256];
    char username[256];
    // The presence in force and the one the user asked for.
    int32_t presence;
    int32_t requestedPresence;
    int32_t unreadCount;
    // The Today item's window (the layer's 32-bit window id), 0 on Smartphone.
    uint32_t itemWindow;
};
static_assert(sizeof(GlimmetSharedData) == 536);
static_assert(offsetof(GlimmetSharedData, nickname) == 8 && offsetof(GlimmetSharedData, username) == 264);
static_assert(offsetof(GlimmetSharedData, presence) == 520 && offsetof(GlimmetSharedData, requestedPresence) == 524);
static_assert(offsetof(GlimmetSharedData, unreadCount) == 528 && offsetof(GlimmetSharedData, itemWindow) == 532);

// The block, mapped on first use and kept for the process; null when it cannot be mapped.
GlimmetSharedData* GetGlimmetSharedData();

// Copies the text into a field, cut to fit with its NUL, never inside a character.
void CopySharedText(char (&field)[256], const char* text);
