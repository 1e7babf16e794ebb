// The phone's vibration motor on both phone families: a notification LED marked as the motor on
// touch-screen phones, the shell's Vibrate and VibrateStop on keypad phones, else nothing.
#pragma once

#include <windows.h>

class Vibrator {
public:
    // Finds the motor; a phone without one gives a vibrator that does nothing.
    Vibrator();
    ~Vibrator();
    Vibrator(const Vibrator&) = delete;
    Vibrator& operator=(const Vibrator&) = delete;

    // Nonzero vibrates until switched off; 0 stops.
    void Set(bool on);

private:
    using VibrateProc = HRESULT (*)(DWORD, const void*, BOOL, DWORD);
    using VibrateStopProc = HRESULT (*)();

    bool m_usesLed { false };
    int32_t m_ledIndex { -1 };
    HMODULE m_shellLibrary { nullptr };
    HANDLE m_powerRequirement { nullptr };
    VibrateProc m_vibrateProc { nullptr };
    VibrateStopProc m_vibrateStopProc { nullptr };
};
