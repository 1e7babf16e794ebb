// Wave output. Buffers play back to back in write order; each is returned (WHDR_DONE and
// MM_WOM_DONE) only once the device clock has passed its end. What played is captured to a
// WAVE file per open, and heard through the speaker in a windowed run.
#include "devices/DeviceSimulator.h"
#include "kernel/DeviceRoot.h"
#include "media/AudioOutput.h"
#include "media/WaveDevice.h"
#include "media/WaveFile.h"

#include <sys/stat.h>

#include <deque>
#include <memory>

using namespace platform;
using namespace platform::media;

namespace {

struct Queued {
    LPWAVEHDR header { nullptr };
    std::vector<int16_t> samples; // copied when written: what will be heard
};

class WaveOutDevice : public WaveDevice {
public:
    using WaveDevice::WaveDevice;

    std::deque<Queued> queue;
    DWORD run_start { 0 };        // tick at which the current back-to-back run began
    uint64_t run_frames { 0 };    // frames written in that run
    bool played_any { false };
    std::unique_ptr<WaveWriter> capture;
    int stream { 0 };

    // The tick at which everything written so far has played.
    DWORD busy_until() const
    {
        return run_start + static_cast<DWORD>((run_frames * 1000 + format().nSamplesPerSec - 1) / format().nSamplesPerSec);
    }
};

std::string capture_folder()
{
    return DeviceSimulator::Get().Setting("audio.capture").value_or(SystemFolder() + "/audio");
}

std::shared_ptr<WaveOutDevice> device_of(HWAVEOUT handle)
{
    return LookupHandleAs<WaveOutDevice>(reinterpret_cast<HANDLE>(handle));
}

void record(const WaveOutDevice& device, const std::string& text)
{
    DeviceSimulator::Get().Record("waveout", text + " " + WaveRecordName(device));
}

// Runs on the audio thread when the oldest buffer has played.
void finish_oldest(const std::shared_ptr<WaveOutDevice>& device)
{
    std::lock_guard<std::mutex> hold(device->lock);
    if (device->queue.empty())
        return;
    Queued done = std::move(device->queue.front());
    device->queue.pop_front();
    if (device->capture)
        device->capture->Write(done.samples.data(), done.samples.size() / device->format().nChannels);
    done.header->dwFlags = (done.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    record(*device, "played " + std::to_string(done.header->dwBufferLength));
    device->Report(MM_WOM_DONE, reinterpret_cast<LPARAM>(done.header));
}

}

namespace platform::simulator {

std::string WaveOutputCapture(unsigned open_number)
{
    return capture_folder() + "/waveout-" + std::to_string(open_number) + ".wav";
}

}

UINT waveOutGetNumDevs(void)
{
    return 1;
}

MMRESULT waveOutOpen(LPHWAVEOUT handle, UINT device_id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    if (MMRESULT bad = CheckWaveOpen(handle, device_id, format, flags))
        return bad;
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (DeviceSimulator::Get().Setting("waveout.open").value_or("ok") == "fails") {
        DeviceSimulator::Get().Record("waveout", "open refused");
        return MMSYSERR_ALLOCATED;
    }
    auto device = std::make_shared<WaveOutDevice>(*format, callback, instance, flags, NextWaveSerial(true));
    std::string folder = capture_folder();
    mkdir(folder.c_str(), 0755);
    std::string path = simulator::WaveOutputCapture(device->serial());
    device->capture = std::make_unique<WaveWriter>(path, static_cast<int>(format->nSamplesPerSec), format->nChannels);
    device->stream = AudioOutput::Get().OpenStream();
    HANDLE h = AddHandle(device);
    device->set_handle(h);
    *handle = reinterpret_cast<HWAVEOUT>(h);
    record(*device, "open " + std::to_string(format->nSamplesPerSec) + " Hz " + std::to_string(format->nChannels) + " ch");
    device->Report(MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size)
{
    return PrepareWaveHeader(device_of(handle), header, size);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size)
{
    return UnprepareWaveHeader(device_of(handle), header, size);
}

MMRESULT waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT size)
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
    const WAVEFORMATEX& format = device->format();
    DWORD frames = device->FramesFor(header->dwBufferLength);
    Queued entry { header, {} };
    const auto* data = reinterpret_cast<const int16_t*>(header->lpData);
    entry.samples.assign(data, data + static_cast<size_t>(frames) * format.nChannels);
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;

    DWORD now = GetTickCount();
    if (device->queue.empty() && static_cast<int32_t>(now - device->busy_until()) >= 0) {
        // The device was idle: a new run starts now.
        if (device->played_any && now != device->busy_until())
            record(*device, "gap " + std::to_string(now - device->busy_until()) + " ms");
        device->run_start = now;
        device->run_frames = 0;
    }
    device->played_any = true;
    device->run_frames += frames;
    DWORD due = device->busy_until() - now;

    Sound heard { static_cast<int>(format.nSamplesPerSec), format.nChannels, entry.samples };
    auto speaker = ConvertSound(heard, kSpeakerRate, 1);
    AudioOutput::Get().Queue(device->stream, speaker.data(), speaker.size());
    device->queue.push_back(std::move(entry));
    AudioWorker().After(due, device.get(), [device] { finish_oldest(device); });
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle)
{
    auto device = device_of(handle);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    AudioWorker().Cancel(device.get());
    std::lock_guard<std::mutex> hold(device->lock);
    AudioOutput::Get().Clear(device->stream);
    for (auto& q : device->queue) {
        q.header->dwFlags = (q.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        device->Report(MM_WOM_DONE, reinterpret_cast<LPARAM>(q.header));
    }
    record(*device, "reset returned " + std::to_string(device->queue.size()));
    device->queue.clear();
    device->run_start = GetTickCount();
    device->run_frames = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle)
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
    std::lock_guard<std::mutex> hold(device->lock);
    device->capture.reset();
    AudioOutput::Get().CloseStream(device->stream);
    RemoveHandle(reinterpret_cast<HANDLE>(handle));
    record(*device, "close");
    device->Report(MM_WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}
