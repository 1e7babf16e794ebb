// What the test home-screen item shares with its tests: a named section that the item reads its
// colour from and counts what the home screen did to it in, and its class.
#pragma once

#include <objbase.h>

#include <cstdint>

struct HomeItemShared {
    uint32_t colour; // COLORREF of the item's square
    uint32_t item_window; // the Today item's window, as the shell gave it
    int32_t cleared; // WM_TODAYCUSTOM_CLEARCACHE received
    int32_t actions; // PE_ACTION received
    int32_t data_changes; // PE_DATACHANGE received
    int32_t released_with_site; // plug-ins whose last reference went while they still held a site
    int32_t plugins; // live plug-in objects
    int32_t timers; // PE_TIMER received
    int32_t queries; // WM_TODAYCUSTOM_QUERYREFRESHCACHE received
};

constexpr const char16_t* kHomeItemSection = u"HomeItemShared";
constexpr int kHomeItemHeight = 30;
constexpr int kHomePluginHeight = 40;
// A plug-in grows to this on the action key and asks for a timer of kHomePluginTimer ms.
constexpr int kHomePluginGrownHeight = 60;
constexpr unsigned kHomePluginTimer = 1000;
// The item's square: its left and top edge, its size.
constexpr int kHomeItemSquare = 4;
constexpr int kHomeItemSquareSize = 20;

DEFINE_GUID(CLSID_TestHomePlugin, 0x2D6B8E10, 0x7A31, 0x4C55, 0xB0, 0x4E, 0x91, 0x3A, 0x6C, 0x22, 0xD1, 0x8F);
