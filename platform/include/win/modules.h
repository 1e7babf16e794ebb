// Modules (shared objects in the program folder) and the resources packed into them.
#pragma once

#include <win/types.h>

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// A module's entry point, if it defines one: called with DLL_PROCESS_ATTACH and the module's
// own instance handle when it is loaded, and with DLL_PROCESS_DETACH when it is unloaded.
// Each module's stays its own (it is not exported).
extern "C" __attribute__((visibility("hidden"))) BOOL DllMain(HANDLE module, DWORD reason, LPVOID reserved);

// A module's instance handle is its load address; GetModuleHandleW(NULL) is the program.
// A bare file name is looked for among the loaded modules, in the program folder and in
// \Windows\; the system's own library names ("coredll.dll", "aygshell.dll", ...) are the
// platform library itself.
PLATFORM_API HMODULE LoadLibraryW(LPCWSTR name);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size);
PLATFORM_API FARPROC GetProcAddressW(HMODULE module, LPCWSTR name);
PLATFORM_API FARPROC GetProcAddressA(HMODULE module, LPCSTR name);
PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);
PLATFORM_API LPWSTR GetCommandLineW(void);
#define LoadLibrary LoadLibraryW
#define GetModuleHandle GetModuleHandleW
#define GetModuleFileName GetModuleFileNameW
#define GetCommandLine GetCommandLineW
inline FARPROC GetProcAddress(HMODULE module, LPCSTR name) { return GetProcAddressA(module, name); }
inline FARPROC GetProcAddress(HMODULE module, LPCWSTR name) { return GetProcAddressW(module, name); }

// Resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
// The menu-bar resource read by SHCreateMenuBar (the layer's own packed format).
#define RT_MENUBAR u"MENUBAR"

// Names are matched case-insensitively; "#123" is the same as MAKEINTRESOURCE(123).
PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
PLATFORM_API BOOL FreeResource(HGLOBAL data);
// String tables; a zero size writes a pointer to the read-only text into the buffer instead.
PLATFORM_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR out, int size);
#define FindResource FindResourceW
#define LoadString LoadStringW

// The version resource of a module file.
typedef struct tagVS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
PLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle);
PLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR path, DWORD handle, DWORD size, LPVOID data);
// Sub-blocks: "\" (VS_FIXEDFILEINFO) and "\StringFileInfo\<language><code page>\<key>".
PLATFORM_API BOOL VerQueryValueW(LPCVOID data, LPCWSTR sub_block, LPVOID* value, PUINT length);
#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW
