// The phone shell library: dialog set-up, the soft-key menu bar, the input panel, tap-and-hold,
// the Back key, special folders, shortcuts and shell notifications.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

// ---- Images ----
// A bitmap (32 bits, alpha kept) of the picture stored as the module's "GIF" resource `id` (any
// picture format the platform reads); the caller deletes it. Null when missing or unreadable.
PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id);

// ---- Dialog set-up ----
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020
#define SHIDIF_WANTSCROLLBAR 0x0040

typedef struct tagSHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;

// Sizes the window to the work area (the screen above the menu bar and input panel) or, with
// SHIDIF_SIZEDLGFULLSCREEN, to the whole screen below the navigation bar.
PLATFORM_API BOOL SHInitDialog(PSHINITDLGINFO info);
// Registers the shell's extra control classes; harmless to repeat.
PLATFORM_API BOOL SHInitExtraControls(void);

// ---- Menu bar (soft keys) ----
// The bar is built from the module's RT_MENUBAR resource (the layer's packed form, made by the
// resource build step), or from a menu resource with SHCMBF_HMENU.
#define NOMENU 0xFFFF

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

typedef struct tagSHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;

#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)
// wParam: virtual key; lParam: MAKELPARAM(mask, flags) of SHMBOF_ bits.
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)
#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002

PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO* info);
// Tells the home screen, in whichever process it runs, that the data of the plug-ins of that
// class changed: they get PE_DATACHANGE (home.h).
PLATFORM_API HRESULT SHOnPluginDataChange(const CLSID* clsid);
PLATFORM_API HWND SHFindMenuBar(HWND owner);
// Hands a message (the Back key's WM_HOTKEY) to the window with the focus; an edit control
// deletes the character before its caret on Back, and a window that does not take Back goes
// back a step (its top-level window is closed).
PLATFORM_API void SHSendBackToFocusWindow(UINT message, WPARAM wparam, LPARAM lparam);
PLATFORM_API BOOL SHSetNavBarText(HWND requester, LPCWSTR text);
// The navigation bar's title, for tests and the display.
PLATFORM_API int SHGetNavBarText(LPWSTR out, int size);

// ---- Activation and the input panel ----
typedef struct {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;

#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225
#define SPI_SETCURRENTIM 226
#define SPI_GETCURRENTIM 227

PLATFORM_API BOOL SHHandleWMActivate(HWND hwnd, WPARAM wparam, LPARAM lparam,
                                     SHACTIVATEINFO* info, DWORD flags);
PLATFORM_API BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wparam, LPARAM lparam,
                                          SHACTIVATEINFO* info);

#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
#define SIPF_DOCKED 0x00000002
#define SIPF_LOCKED 0x00000004

typedef struct {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void* pvImData;
} SIPINFO;

typedef enum { SIP_UP = 0, SIP_DOWN, SIP_FORCEDOWN, SIP_UNCHANGED, SIP_INPUTDIALOG } SIPSTATE;

PLATFORM_API BOOL SipShowIM(DWORD flags);
PLATFORM_API BOOL SipGetInfo(SIPINFO* info);
PLATFORM_API BOOL SHSipPreference(HWND hwnd, SIPSTATE state);

// ---- Tap and hold ----
#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010
#define GN_CONTEXTMENU 1000

typedef struct tagSHRGI {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;

// Waits while the stylus stays down near the point. A hold sends WM_CONTEXTMENU (screen
// coordinates) to the client and returns GN_CONTEXTMENU; a release or a move returns 0 and
// leaves the stylus messages to arrive as usual.
PLATFORM_API DWORD SHRecognizeGesture(SHRGINFO* info);

// ---- Special folders and shortcuts ----
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_STARTMENU 0x000B
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001A
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027

PLATFORM_API BOOL SHGetSpecialFolderPath(HWND owner, LPWSTR path, int folder, BOOL create);
// Writes a shortcut file: "<length of target>#<target>".
PLATFORM_API BOOL SHCreateShortcut(LPWSTR shortcut, LPWSTR target);

// ---- Shell notifications (bubbles) ----
typedef enum { SHNP_INFORM = 0x1B1, SHNP_ICONIC = 0 } SHNP;

#define SHNF_STRAIGHTTOTRAY 0x00000001
#define SHNF_CRITICAL 0x00000002
#define SHNF_FORCEMESSAGE 0x00000008
#define SHNF_DISPLAYON 0x00000010
#define SHNF_SILENT 0x00000020

#define SHNUM_PRIORITY 0x0001
#define SHNUM_DURATION 0x0002
#define SHNUM_ICON 0x0004
#define SHNUM_HTML 0x0008
#define SHNUM_TITLE 0x0010

// WM_NOTIFY codes sent to the sink window.
#define SHNN_LINKSEL (0U - 1000U)
#define SHNN_DISMISS (0U - 1001U)
#define SHNN_SHOW (0U - 1002U)

typedef struct _SHNOTIFICATIONDATA {
    DWORD cbStruct;
    DWORD dwID;
    SHNP npPriority;
    DWORD csDuration;
    HICON hicon;
    DWORD grfFlags;
    CLSID clsid;
    HWND hwndSink;
    LPCWSTR pszHTML;
    LPCWSTR pszTitle;
    LPARAM lParam;
} SHNOTIFICATIONDATA, *PSHNOTIFICATIONDATA;

typedef struct _NMSHN {
    NMHDR hdr;
    LPARAM lParam;
    DWORD dwReturn;
    union {
        LPCWSTR pszLink;
        BOOL fTimeout;
        POINT pt;
    };
} NMSHN;

PLATFORM_API LRESULT SHNotificationAdd(SHNOTIFICATIONDATA* data);
PLATFORM_API LRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA* data);
PLATFORM_API LRESULT SHNotificationRemove(const CLSID* clsid, DWORD id);
PLATFORM_API LRESULT SHNotificationGetData(const CLSID* clsid, DWORD id, SHNOTIFICATIONDATA* data);

// ---- Camera ----
typedef enum { CAMERACAPTURE_MODE_STILL = 0, CAMERACAPTURE_MODE_VIDEOONLY, CAMERACAPTURE_MODE_VIDEOWITHAUDIO } CAMERACAPTURE_MODE;
typedef enum { CAMERACAPTURE_STILLQUALITY_DEFAULT = 0, CAMERACAPTURE_STILLQUALITY_LOW, CAMERACAPTURE_STILLQUALITY_NORMAL, CAMERACAPTURE_STILLQUALITY_HIGH } CAMERACAPTURE_STILLQUALITY;
typedef enum { CAMERACAPTURE_VIDEOTYPE_ALL = 0xFFFF, CAMERACAPTURE_VIDEOTYPE_STANDARD = 1, CAMERACAPTURE_VIDEOTYPE_MESSAGING = 2 } CAMERACAPTURE_VIDEOTYPES;

typedef struct tagSHCAMERACAPTURE {
    DWORD cbSize;
    HWND hwndOwner;
    WCHAR szFile[MAX_PATH];
    LPCWSTR pszInitialDir;
    LPCWSTR pszDefaultFileName;
    LPCWSTR pszTitle;
    CAMERACAPTURE_STILLQUALITY StillQuality;
    CAMERACAPTURE_VIDEOTYPES VideoTypes;
    DWORD nResolutionWidth;
    DWORD nResolutionHeight;
    DWORD nVideoTimeLimit;
    CAMERACAPTURE_MODE Mode;
} SHCAMERACAPTURE, *PSHCAMERACAPTURE;
// The camera dialog, modal: S_OK with the picture's path in szFile, S_FALSE when the user
// cancels. Found by name only on a phone with a camera.
PLATFORM_API HRESULT SHCameraCapture(PSHCAMERACAPTURE capture);
