// The test API of the platform layer: input through the same path as the display backends, the
// calling thread's message loop run until it is idle, the screen's pixels and the device root.
#pragma once

#include <win/types.h>

// The stylus at screen coordinates.
PLATFORM_API void PlatformTest_StylusDown(int x, int y);
PLATFORM_API void PlatformTest_StylusMove(int x, int y);
PLATFORM_API void PlatformTest_StylusUp(int x, int y);
// Down and up at one point.
PLATFORM_API void PlatformTest_Tap(int x, int y);
// Keys by virtual key (VK_TSOFT1, VK_TBACK, 'A', ...).
PLATFORM_API void PlatformTest_KeyDown(UINT virtual_key);
PLATFORM_API void PlatformTest_KeyUp(UINT virtual_key);
PLATFORM_API void PlatformTest_KeyPress(UINT virtual_key);
// Types text: key presses for what the keypad has (letters, digits, space, common punctuation;
// Shift where needed), every other character as WM_CHAR alone, as an input method sends it.
PLATFORM_API void PlatformTest_TypeText(LPCWSTR text);
// Moves the input clock on, e.g. so that two taps are not a double tap.
PLATFORM_API void PlatformTest_AdvanceInputClock(DWORD ms);

// Takes, translates and dispatches the calling thread's messages until none is left (timers
// that are not yet due do not count). Returns the number of messages dispatched, or -1 when a
// WM_QUIT was taken (it is not dispatched).
PLATFORM_API int PlatformTest_RunUntilIdle(void);
// Dispatches only the keys and stylus input queued on the calling thread, as a message loop
// would (posted messages are taken ahead of input; a test that posts itself again while it
// waits for what input sets off hands that input on with this); how many were dispatched.
PLATFORM_API int PlatformTest_DispatchQueuedInput(void);

// The show command of the window's last ShowWindow call; -1 when it had none or is no window.
PLATFORM_API int PlatformTest_LastShowCommand(HWND hwnd);

// The screen.
PLATFORM_API COLORREF PlatformTest_ScreenPixel(int x, int y);
PLATFORM_API BOOL PlatformTest_SaveScreenshot(const char* png_path);
// Screen size, density and platform type ("PocketPC" or "SmartPhone"); clears the screen.
PLATFORM_API void PlatformTest_ConfigureScreen(int width, int height, int dpi, LPCWSTR platform_type);

// Points this process at another device root (a host folder, made when missing): files,
// registry, rendezvous and device simulator of later calls are that root's. Windows, handles and
// threads already made stay as they are.
PLATFORM_API void PlatformTest_SetDeviceRoot(const char* host_folder);
