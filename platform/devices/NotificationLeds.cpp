// The notification LEDs and the vibration motor, called from any thread. The motor is either
// one of the LEDs (its cycle adjustment is -1) or the shell's Vibrate/VibrateStop; its on and
// off edges are recorded with the path that switched it.
#include "devices/DeviceSimulator.h"
#include "devices/DeviceWorker.h"

#include <nled.h>
#include <vibrate.h>

#include <mutex>
#include <sstream>
#include <vector>

using namespace platform;

namespace {

struct LedState {
    bool vibrator { false };
    NLED_SETTINGS_INFO settings {};
};

class NotificationLeds {
public:
    static NotificationLeds& Get()
    {
        static auto* leds = new NotificationLeds;
        return *leds;
    }

    UINT Count() { return static_cast<UINT>(Leds().size()); }

    bool Supports(NLED_SUPPORTS_INFO& info)
    {
        auto leds = Leds();
        if (info.LedNum >= leds.size())
            return false;
        UINT n = info.LedNum;
        info = NLED_SUPPORTS_INFO {};
        info.LedNum = n;
        info.lCycleAdjust = leds[n].vibrator ? -1 : 1000; // -1 marks the motor
        info.fAdjustTotalCycleTime = !leds[n].vibrator;
        info.fAdjustOnTime = !leds[n].vibrator;
        info.fAdjustOffTime = !leds[n].vibrator;
        return true;
    }

    bool Settings(NLED_SETTINGS_INFO& info)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (info.LedNum >= m_states.size())
            return false;
        info = m_states[info.LedNum].settings;
        return true;
    }

    bool Set(const NLED_SETTINGS_INFO& info)
    {
        auto leds = Leds();
        if (info.LedNum >= leds.size() || info.OffOnBlink < 0 || info.OffOnBlink > 2)
            return false;
        static const char* const kStates[] = { "off", "on", "blink" };
        unsigned generation = DeviceSimulator::Get().generation();
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_generation != generation) {
            m_generation = generation;
            m_states.clear();
        }
        if (m_states.size() < leds.size())
            m_states.resize(leds.size());
        for (UINT i = 0; i < leds.size(); ++i) {
            m_states[i].vibrator = leds[i].vibrator;
            m_states[i].settings.LedNum = i;
        }
        LedState& led = m_states[info.LedNum];
        bool was_on = led.settings.OffOnBlink != 0;
        led.settings = info;
        std::ostringstream text;
        text << info.LedNum << ' ' << kStates[info.OffOnBlink];
        if (info.OffOnBlink == 2)
            text << " cycle " << info.TotalCycleTime << " on " << info.OnTime << " off " << info.OffTime;
        DeviceSimulator::Get().Record("led", text.str());
        bool is_on = info.OffOnBlink != 0;
        if (led.vibrator && was_on != is_on)
            DeviceSimulator::Get().Record("vibrator", std::string(is_on ? "on" : "off") + " led " + std::to_string(info.LedNum));
        return true;
    }

    void Vibrate(DWORD timeout)
    {
        m_worker.Cancel(this); // an earlier time-out no longer applies
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_shell_vibrating)
            DeviceSimulator::Get().Record("vibrator", "on shell");
        m_shell_vibrating = true;
        if (timeout != INFINITE)
            m_worker.After(timeout, this, [this] { Stop(); });
    }

    void Stop()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_shell_vibrating)
            DeviceSimulator::Get().Record("vibrator", "off shell");
        m_shell_vibrating = false;
    }

private:
    // The profile's LEDs, "led" or "vibrator" each, in order.
    static std::vector<LedState> Leds()
    {
        std::istringstream kinds(DeviceSimulator::Get().Setting("leds").value_or("led vibrator"));
        std::vector<LedState> out;
        std::string kind;
        while (kinds >> kind)
            out.push_back(LedState { kind == "vibrator", {} });
        return out;
    }

    std::mutex m_lock;
    std::vector<LedState> m_states;
    bool m_shell_vibrating { false };
    unsigned m_generation { 0 };
    DeviceWorker m_worker;
};

}

BOOL NLedGetDeviceInfo(UINT info_id, void* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool ok = false;
    switch (info_id) {
    case NLED_COUNT_INFO_ID:
        static_cast<NLED_COUNT_INFO*>(info)->cLeds = NotificationLeds::Get().Count();
        ok = true;
        break;
    case NLED_SUPPORTS_INFO_ID:
        ok = NotificationLeds::Get().Supports(*static_cast<NLED_SUPPORTS_INFO*>(info));
        break;
    case NLED_SETTINGS_INFO_ID:
        ok = NotificationLeds::Get().Settings(*static_cast<NLED_SETTINGS_INFO*>(info));
        break;
    }
    if (!ok)
        SetLastError(ERROR_INVALID_PARAMETER);
    return ok;
}

BOOL NLedSetDevice(UINT info_id, void* info)
{
    if (info_id != NLED_SETTINGS_INFO_ID || !info || !NotificationLeds::Get().Set(*static_cast<NLED_SETTINGS_INFO*>(info))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

HRESULT Vibrate(DWORD, const VIBRATENOTE*, BOOL, DWORD timeout)
{
    NotificationLeds::Get().Vibrate(timeout);
    return S_OK;
}

HRESULT VibrateStop(void)
{
    NotificationLeds::Get().Stop();
    return S_OK;
}
