// What wave input and output share: one open device per handle (a fresh handle per open, so a
// late message for a closed device is recognisable), its format, and where it reports.
#pragma once

#include "kernel/KernelObject.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

namespace platform::media {

class WaveDevice : public KernelObject {
public:
    WaveDevice(const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags, unsigned serial);

    // Posts `message` (MM_WIM_* or MM_WOM_*) to the callback window, if there is one.
    void Report(UINT message, LPARAM header) const;
    DWORD FramesFor(DWORD bytes) const { return bytes / m_format.nBlockAlign; }
    DWORD BytesFor(uint64_t frames) const { return static_cast<DWORD>(frames * m_format.nBlockAlign); }
    const WAVEFORMATEX& format() const { return m_format; }
    unsigned serial() const { return m_serial; }
    void set_handle(HANDLE handle) { m_handle = handle; }

    std::mutex lock;

private:
    WAVEFORMATEX m_format {};
    HWND m_window { nullptr };
    unsigned m_serial { 0 };
    HANDLE m_handle { nullptr };
};

// Checks an open request: the format (16-bit PCM, 1 or 2 channels, 8 to 48 kHz) and the kind of
// callback (a window or none).
MMRESULT CheckWaveOpen(const void* handle_out, UINT device, LPCWAVEFORMATEX format, DWORD flags);
// The n-th open of a direction since the simulator started afresh, from 1.
unsigned NextWaveSerial(bool output);
// The wave header's size on the 32-bit device.
constexpr UINT kDeviceWaveHeaderSize = 32;
MMRESULT CheckHeader(LPWAVEHDR header, UINT size);
// waveInPrepareHeader and waveOutPrepareHeader, and their undoing (refused while queued).
MMRESULT PrepareWaveHeader(const std::shared_ptr<WaveDevice>& device, LPWAVEHDR header, UINT size);
MMRESULT UnprepareWaveHeader(const std::shared_ptr<WaveDevice>& device, LPWAVEHDR header, UINT size);
std::string WaveRecordName(const WaveDevice& device);

}
