// The shell's vibration calls (keypad phones); looked up in "aygshell.dll" at run time.
#pragma once

#include <windows.h>

typedef struct {
    WORD wDuration;
    BYTE bAmplitude;
    BYTE bFrequency;
} VIBRATENOTE;

PLATFORM_API HRESULT Vibrate(DWORD note_count, const VIBRATENOTE* notes, BOOL repeat, DWORD timeout);
PLATFORM_API HRESULT VibrateStop(void);
