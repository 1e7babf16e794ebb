// Shell execution, notification-area icons and file information.
#pragma once

#include <windows.h>

// ---- Notification area ----
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[64];
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;
typedef NOTIFYICONDATAW NOTIFYICONDATA;
typedef PNOTIFYICONDATAW PNOTIFYICONDATA;

// A tap on the icon posts uCallbackMessage (wParam uID, lParam the stylus message).
PLATFORM_API BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAW data);

// ---- Shell execution ----
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_DDEWAIT 0x00000100
#define SEE_MASK_FLAG_NO_UI 0x00000400

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    LPVOID lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;
typedef SHELLEXECUTEINFOW SHELLEXECUTEINFO;
typedef LPSHELLEXECUTEINFOW LPSHELLEXECUTEINFO;

// Opens a web address or a file. Every call is recorded (see platform_shell_test.h); the
// command that opens it comes from the environment variable DEVICE_SHELL_OPEN ("%1" is
// replaced by the address) and nothing runs when it is unset.
PLATFORM_API BOOL ShellExecuteEx(LPSHELLEXECUTEINFOW info);
#define ShellExecuteExW ShellExecuteEx

// ---- File information ----
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;
typedef SHFILEINFOW SHFILEINFO;

// Icons of a module file read without loading it: `count` icon groups from the `index`th (a
// negative index names the group by id), each at the large and the small icon size; the caller
// destroys them. Answers how many groups were read; index -1 without outputs answers how many the
// file holds.
PLATFORM_API UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);
#define ExtractIconEx ExtractIconExW
