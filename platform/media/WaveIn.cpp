// Wave input. The microphone hears the simulator's source from waveInStart on; buffers fill
// strictly in the order added, each returned (MM_WIM_DATA) once the device clock has passed the
// time its last sample was heard. waveInReset hands every pending buffer back before it returns
// and no header is touched afterwards.
#include "devices/DeviceSimulator.h"
#include "media/AudioOutput.h"
#include "media/Microphone.h"
#include "media/WaveDevice.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

using namespace platform;
using namespace platform::media;

namespace {

class WaveInDevice : public WaveDevice {
public:
    WaveInDevice(const WAVEFORMATEX& format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags, unsigned serial)
        : WaveDevice(format, callback, instance, flags, serial)
        , microphone(static_cast<int>(format.nSamplesPerSec), format.nChannels)
    {
    }

    Microphone microphone;
    std::deque<LPWAVEHDR> queue;
    bool recording { false };
    DWORD start { 0 };        // tick of waveInStart
    uint64_t next_frame { 0 }; // the frame the oldest buffer begins with
    bool scheduled { false };  // the oldest buffer's completion is on the audio thread

    // Frames heard from the start until `now`.
    uint64_t HeardBy(DWORD now) const
    {
        return static_cast<uint64_t>(static_cast<DWORD>(now - start)) * format().nSamplesPerSec / 1000;
    }
    // The tick at which frame `frame` has been heard.
    DWORD TickOf(uint64_t frame) const
    {
        return start + static_cast<DWORD>((frame * 1000 + format().nSamplesPerSec - 1) / format().nSamplesPerSec);
    }
};

std::shared_ptr<WaveInDevice> device_of(HWAVEIN handle)
{
    return LookupHandleAs<WaveInDevice>(reinterpret_cast<HANDLE>(handle));
}

void record(const WaveInDevice& device, const std::string& text)
{
    DeviceSimulator::Get().Record("wavein", text + " " + WaveRecordName(device));
}

// Fills the oldest buffer with `frames` heard frames and hands it back. Under the device lock.
void hand_back(WaveInDevice& device, DWORD frames)
{
    LPWAVEHDR header = device.queue.front();
    device.queue.pop_front();
    device.microphone.Read(device.next_frame, frames, reinterpret_cast<int16_t*>(header->lpData));
    device.next_frame += frames;
    header->dwBytesRecorded = device.BytesFor(frames);
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    device.Report(MM_WIM_DATA, reinterpret_cast<LPARAM>(header));
}

void schedule(const std::shared_ptr<WaveInDevice>& device);

// On the audio thread, once the oldest buffer's last frame was heard.
void fill_oldest(const std::shared_ptr<WaveInDevice>& device)
{
    std::lock_guard<std::mutex> hold(device->lock);
    device->scheduled = false;
    if (!device->recording || device->queue.empty())
        return;
    DWORD frames = device->FramesFor(device->queue.front()->dwBufferLength);
    hand_back(*device, frames);
    record(*device, "data " + std::to_string(device->BytesFor(frames)));
    schedule(device);
}

// Under the device lock.
void schedule(const std::shared_ptr<WaveInDevice>& device)
{
    if (device->scheduled || !device->recording || device->queue.empty())
        return;
    uint64_t last = device->next_frame + device->FramesFor(device->queue.front()->dwBufferLength);
    int32_t due = static_cast<int32_t>(device->TickOf(last) - GetTickCount());
    device->scheduled = true;
    AudioWorker().After(static_cast<DWORD>(std::max(due, 0)), device.get(), [device] { fill_oldest(device); });
}

// The frames the oldest buffer has heard by now.
DWORD heard_by_oldest(const WaveInDevice& device)
{
    uint64_t heard = device.HeardBy(GetTickCount());
    DWORD capacity = device.FramesFor(device.queue.front()->dwBufferLength);
    return heard > device.next_frame ? static_cast<DWORD>(std::min<uint64_t>(heard - device.next_frame, capacity)) : 0;
}

// Hands back every buffer: the oldest with what it heard so far, the rest empty. Under the
// device lock, with nothing of the device left on the audio thread.
size_t return_all(WaveInDevice& device)
{
    size_t count = device.queue.size();
    if (device.recording && !device.queue.empty())
        hand_back(device, heard_by_oldest(device));
    while (!device.queue.empty())
        hand_back(device, 0);
    device.scheduled = false;
    return count;
}

}

UINT waveInGetNumDevs(void)
{
    return 1;
}

MMRESULT waveInOpen(LPHWAVEIN handle, UINT device_id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (MMRESULT bad = CheckWaveOpen(handle, device_id, format, flags))
        return bad;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (DeviceSimulator::Get().Setting("wavein.open").value_or("ok") == "fails") {
        DeviceSimulator::Get().Record("wavein", "open refused");
        return MMSYSERR_ALLOCATED;
    }
    auto device = std::make_shared<WaveInDevice>(*format, callback, instance, flags, NextWaveSerial(false));
    HANDLE h = AddHandle(device);
    device->set_handle(h);
    *handle = reinterpret_cast<HWAVEIN>(h);
    record(*device, "open " + std::to_string(format->nSamplesPerSec) + " Hz " + std::to_string(format->nChannels) + " ch from "
                        + device->microphone.source());
    device->Report(MM_WIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, LPWAVEHDR header, UINT size)
{
    return PrepareWaveHeader(device_of(handle), header, size);
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, LPWAVEHDR header, UINT size)
{
    return UnprepareWaveHeader(device_of(handle), header, size);
}

MMRESULT waveInAddBuffer(HWAVEIN handle, LPWAVEHDR header, UINT size)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT bad = CheckHeader(header, size))
        return bad;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    std::lock_guard<std::mutex> hold(device->lock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    if (device->FramesFor(header->dwBufferLength) == 0)
        return MMSYSERR_INVALPARAM;
    if (device->recording && device->queue.empty())
        device->next_frame = std::max(device->next_frame, device->HeardBy(GetTickCount())); // heard with no buffer: lost
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device->queue.push_back(header);
    schedule(device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN handle)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(device->lock);
    if (!device->recording) {
        device->recording = true;
        device->start = GetTickCount();
        device->next_frame = 0;
        record(*device, "start");
        schedule(device);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN handle)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    AudioWorker().Cancel(device.get());
    std::lock_guard<std::mutex> hold(device->lock);
    // The buffer being filled comes back with what it holds; empty ones stay queued.
    if (device->recording && !device->queue.empty()) {
        if (DWORD partial = heard_by_oldest(*device))
            hand_back(*device, partial);
    }
    device->recording = false;
    device->scheduled = false;
    record(*device, "stop");
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN handle)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    AudioWorker().Cancel(device.get());
    std::lock_guard<std::mutex> hold(device->lock);
    size_t returned = return_all(*device);
    device->recording = false;
    record(*device, "reset returned " + std::to_string(returned));
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN handle)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> hold(device->lock);
        if (!device->queue.empty())
            return WAVERR_STILLPLAYING;
    }
    AudioWorker().Cancel(device.get());
    RemoveHandle(reinterpret_cast<HANDLE>(handle));
    record(*device, "close");
    device->Report(MM_WIM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}
