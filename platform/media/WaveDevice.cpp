#include "media/WaveDevice.h"
#include "devices/DeviceSimulator.h"

namespace platform::media {

WaveDevice::WaveDevice(const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR, DWORD flags, unsigned serial)
    : m_format(format)
    , m_window((flags & CALLBACK_TYPEMASK) == CALLBACK_WINDOW ? reinterpret_cast<HWND>(callback) : nullptr)
    , m_serial(serial)
{
}

void WaveDevice::Report(UINT message, LPARAM header) const
{
    if (m_window)
        PostMessageW(m_window, message, reinterpret_cast<WPARAM>(m_handle), header);
}

MMRESULT CheckWaveOpen(const void* handle_out, UINT device, LPCWAVEFORMATEX format, DWORD flags)
{
    if (device != WAVE_MAPPER && device != 0)
        return MMSYSERR_BADDEVICEID;
    if (!format)
        return MMSYSERR_INVALPARAM;
    DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 || format->nChannels < 1 || format->nChannels > 2
        || format->nSamplesPerSec < 8000 || format->nSamplesPerSec > 48000
        || format->nBlockAlign != format->nChannels * 2 || format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign)
        return WAVERR_BADFORMAT;
    if (!(flags & WAVE_FORMAT_QUERY) && !handle_out)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

unsigned NextWaveSerial(bool output)
{
    static std::mutex lock;
    static unsigned generation = 0;
    static unsigned counts[2] = { 0, 0 };
    unsigned now = DeviceSimulator::Get().generation();
    std::lock_guard<std::mutex> hold(lock);
    if (now != generation) {
        generation = now;
        counts[0] = counts[1] = 0;
    }
    return ++counts[output ? 1 : 0];
}

MMRESULT CheckHeader(LPWAVEHDR header, UINT size)
{
    // Code written for the device passes its 32-bit header size; the header is still ours.
    bool known_size = size >= sizeof(WAVEHDR) || size == kDeviceWaveHeaderSize;
    if (!header || !known_size || !header->lpData)
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT PrepareWaveHeader(const std::shared_ptr<WaveDevice>& device, LPWAVEHDR header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT bad = CheckHeader(header, size))
        return bad;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareWaveHeader(const std::shared_ptr<WaveDevice>& device, LPWAVEHDR header, UINT size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT bad = CheckHeader(header, size))
        return bad;
    std::lock_guard<std::mutex> hold(device->lock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

std::string WaveRecordName(const WaveDevice& device)
{
    return "#" + std::to_string(device.serial());
}

}
