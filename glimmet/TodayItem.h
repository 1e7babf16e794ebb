// The Pocket PC Today screen's item: a child window the Today screen asks of the library in the
// shell's process, drawing the shared data, and its entry in the registry that makes the Today
// screen load it.
#pragma once

#include <todaycmn.h>
#include <windows.h>

inline constexpr const char16_t* kTodayItemClass = u"QV_TODAY_ITEM_QV";

// Registers and unregisters the window class; the library does it as each process attaches and detaches.
void RegisterTodayItemClass(HINSTANCE module);
void UnregisterTodayItemClass(HINSTANCE module);

// The Today screen's entry (export 240): the item's window, or null when the item is not enabled.
HWND CreateTodayItem(TODAYLISTITEM* item, HWND parent);

bool IsTodayItemInstalled();
// Writes or deletes the registry entry and tells the Today screen to load its items again.
void InstallTodayItem();
void RemoveTodayItem();

// Repaints the item wherever it is shown: its window on the Today screen, or the plug-in on the
// Smartphone home screen.
void RefreshTodayItem();
