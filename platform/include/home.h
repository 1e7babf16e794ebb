// The Smartphone home screen's plug-ins. The home screen reads the XML scheme named by
// HKEY_CURRENT_USER "ControlPanel\Home" "Scheme" (or "SchemeFailSafe"): a <home> element with a
// <title>, an optional <default> element and <plugin clsid="{...}" name="..."> children, each an
// in-process class it creates through HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32". It stacks
// the plug-ins under the title, paints them through OnEvent, moves the selection with the up and
// down keys among the selectable ones and sends the action key to the selected one. It reads the
// scheme again on WM_WININICHANGE with wParam 0xF2, giving every plug-in a null site first.
#pragma once

#include <windows.h>
#include <msxml.h>

// The host's handle of one plug-in; its values fit in 32 bits, so a plug-in may persist it in 4 bytes.
typedef HANDLE HPLUGIN;

typedef enum _PluginEventID {
  PE_ACTION = 1, // the action key on the selected plug-in
  PE_PAINT = 2,
  PE_DATACHANGE = 3, // SHOnPluginDataChange named the plug-in's class
  PE_KEYDOWN = 4,
  PE_SYSCOLORCHANGE = 5,
  PE_TIMER = 6, // a single-shot timer of the environment ran out
} PluginEventID;

typedef struct _PEPaint {
  HDC hdc;
  BOOL fSelected;
  RECT rcDraw; // in the device context's coordinates; the background is already drawn
} PEPaint;

typedef struct _PEKeyDown {
  UINT vk;
} PEKeyDown;

typedef union _PluginEventParametersUnion {
  PEPaint paint;
  PEKeyDown keydown;
} PluginEventParametersUnion;

typedef struct _PluginEvent {
  PluginEventID idEvent;
  PluginEventParametersUnion p;
} PluginEvent;

DEFINE_GUID(IID_IHomePlugin, 0x7F0C58E9, 0x4F30, 0x47BB, 0x96, 0x93, 0xD7, 0x78, 0xE9, 0x99, 0xC4, 0x33);
DEFINE_GUID(IID_IHomePluginEnvironment, 0x5C1A7E3D, 0x0B7E, 0x4E92, 0x8F, 0x61, 0x2A, 0x9D, 0x4C, 0x15, 0xE8, 0x07);
DEFINE_GUID(IID_IHomePluginEnvironment2, 0xE01A8A84, 0xDDEF, 0x438E, 0x90, 0x04, 0x3F, 0xB2, 0xA9, 0x08, 0xE4, 0x65);

struct IHomePlugin : IObjectWithSite {
  // `parameters` is the plug-in's <plugin> element, `defaults` the scheme's <default> element (or null).
  STDMETHOD(Initialize)(HPLUGIN plugin, IXMLDOMNode* parameters, IXMLDOMNode* defaults) PURE;
  STDMETHOD(GetHeight)(int* height) PURE;
  STDMETHOD(GetSelectability)(BOOL* selectable) PURE;
  STDMETHOD(OnEvent)(PluginEvent* event) PURE;
};

#define IPF_HEIGHT_CHANGED 0x1
#define IPF_SELECTABILITY_CHANGED 0x2

// The site the home screen gives its plug-ins; called on the home screen's thread only.
struct IHomePluginEnvironment : IUnknown {
  // Paints the plug-in again; with the flags, asks its height and selectability first.
  STDMETHOD(InvalidatePlugin)(HPLUGIN plugin, DWORD flags) PURE;
  // A PE_TIMER event after `milliseconds` of device time.
  STDMETHOD(SetSingleShotTimer)(HPLUGIN plugin, UINT milliseconds) PURE;
};

struct IHomePluginEnvironment2 : IHomePluginEnvironment {
  // The scheme's colour by name: "COLOR_HOMETEXT", "COLOR_HOMEHIGHLIGHT", "COLOR_HOMEHIGHLIGHTTEXT",
  // "COLOR_HOMEBACKGROUND"; E_INVALIDARG for another name.
  STDMETHOD(GetColor)(HPLUGIN plugin, LPCWSTR name, COLORREF* color) PURE;
};
