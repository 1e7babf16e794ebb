// The Today screen's custom items. The Today screen lists the items registered under
// HKEY_LOCAL_MACHINE "Software\Microsoft\Today\Items\<name>" ("DLL", "Type" 4, "Enabled",
// "Options", "Order"); for each custom item it loads the module and calls its export of ordinal
// 240 for a child window, created with height 0. The window becomes visible once it answers the
// refresh query with a height, which the Today screen asks right away, every two seconds and after
// each reload of the list (WM_WININICHANGE with wParam 0xF2 broadcast to every window).
#pragma once

#include <windows.h>

#define MAX_ITEMNAME 32

typedef enum _TODAYLISTITEMTYPE {
  tlitOwnerInfo = 0,
  tlitAppointments,
  tlitMail,
  tlitTasks,
  tlitCustom,
  tlitNil
} TODAYLISTITEMTYPE;

typedef struct _TODAYLISTITEM {
  WCHAR szName[MAX_ITEMNAME];
  TODAYLISTITEMTYPE tlit;
  DWORD dwOrder;
  DWORD cyp; // the height the item asks for; 0 until it answers the refresh query
  BOOL fEnabled;
  BOOL fOptions;
  DWORD grfFlags;
  WCHAR szDLLPath[MAX_PATH];
  HINSTANCE hinstDLL;
  HWND hwndCustom;
  BOOL fSizeOnDraw;
  BYTE* prgbCachedData;
  DWORD cbCachedData;
} TODAYLISTITEM;

// The item's window, created as a child of `parent`; null when the item declines (not enabled).
typedef HWND (*PFNCUSTOMINITIALIZEITEM)(TODAYLISTITEM* item, HWND parent);
#define ORDINAL_INITIALIZEITEM 240

// Sent to the item: wParam the item's record. TRUE when the item changed its height (cyp).
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)
// Sent to the item before the Today screen drops it.
#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 244)

// Sent by an item to its parent: wParam a TODAYCOLOR_ value; answers the COLORREF.
#define TODAYM_GETCOLOR (WM_USER + 100)
// Sent by an item to its parent: lParam a TODAYDRAWWATERMARKINFO; the Today screen's background
// is drawn into the item's device context behind the item's rectangle.
#define TODAYM_DRAWWATERMARK (WM_USER + 101)

#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_HIGHLIGHT 0x10000022
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000023

typedef struct {
  HDC hdc;
  RECT rc; // in the item's client coordinates
  HWND hwnd; // the item's window
} TODAYDRAWWATERMARKINFO;
