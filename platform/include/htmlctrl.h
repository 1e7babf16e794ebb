// The HTML view control ("DISPLAYCLASS").
#pragma once

#include <windows.h>

#define DISPLAYCLASS u"DISPLAYCLASS"
#define WC_HTML DISPLAYCLASS

// Registers the HTML view's window class; harmless to repeat.
PLATFORM_API BOOL InitHTMLControl(HINSTANCE instance);

// wParam 0, lParam an 8-bit (UTF-8) text; DTM_ADDTEXTW takes UTF-16.
#define DTM_ADDTEXT (WM_USER + 101)
#define DTM_ADDTEXTW (WM_USER + 102)
#define DTM_SETIMAGE (WM_USER + 103)
#define DTM_ENDOFSOURCE (WM_USER + 104)
#define DTM_ANCHOR (WM_USER + 105)
#define DTM_ANCHORW (WM_USER + 106)
#define DTM_ENABLESHRINK (WM_USER + 107)
#define DTM_IMAGEFAIL (WM_USER + 109)
#define DTM_SELECTALL (WM_USER + 110)
#define DTM_ISSELECTION (WM_USER + 111)
#define DTM_CLEAR (WM_USER + 113)
#define DTM_ENABLECONTEXTMENU (WM_USER + 114)
#define DTM_LAYOUTWIDTH (WM_USER + 118)
#define DTM_NAVIGATE (WM_USER + 120)

// WM_NOTIFY codes sent to the parent. A tapped link sends NM_HOTSPOT; when the parent answers
// 0 the view opens the address through the shell itself.
#define NM_HOTSPOT (WM_USER + 101)
#define NM_INLINE_IMAGE (WM_USER + 102)
#define NM_TITLE (WM_USER + 104)
#define NM_DOCUMENTCOMPLETE (WM_USER + 112)

typedef struct tagNM_HTMLVIEWW {
    NMHDR hdr;
    LPCSTR szTarget; // the link's address (UTF-8)
    LPCSTR szData;   // the link's text
    DWORD_PTR dwCookie;
    LPCSTR szExInfo;
} NM_HTMLVIEW, NM_HTMLVIEWW;

typedef struct tagINLINEIMAGEINFO {
    DWORD_PTR dwCookie;
    int iOrigHeight;
    int iOrigWidth;
    HBITMAP hbm;
    BOOL bOwnBitmap;
} INLINEIMAGEINFO;
