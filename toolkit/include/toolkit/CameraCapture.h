// The phone's camera dialog, looked up by name in the shell library: phones without a camera
// have no such entry. Made on the stack for one capture; it holds the shell library while it lives.
#pragma once

#include <windows.h>

class CameraCapture {
public:
    explicit CameraCapture(HWND owner);
    ~CameraCapture();
    CameraCapture(const CameraCapture&) = delete;
    CameraCapture& operator=(const CameraCapture&) = delete;

    // A still picture of 640x480 saved in the program's picture folder as "capimage.jpg" (or a free
    // name beside it); its path goes into `file` (MAX_PATH characters). S_OK taken, S_FALSE
    // cancelled, E_NOTIMPL without a camera, another failure code as the dialog gave it.
    HRESULT Capture(WCHAR* file);
    // Whether the phone has the camera dialog at all, asked without opening it.
    bool Available() const;

private:
    HWND m_owner { nullptr };
    HMODULE m_shell { nullptr };
};
