#include "Vibrator.h"

#include <common/PlatformFamily.h>

#include <nled.h>
#include <pm.h>

Vibrator::Vibrator()
{
    m_usesLed = GetPlatformFamily() == PlatformFamily::kPocketPC;
    if (m_usesLed) {
        NLED_COUNT_INFO count {};
        if (!NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count))
            return;
        for (UINT i = 0; i < count.cLeds; ++i) {
            NLED_SUPPORTS_INFO supports {};
            supports.LedNum = i;
            if (NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &supports) && supports.lCycleAdjust == -1)
                m_ledIndex = static_cast<int32_t>(i); // the last motor wins
        }
        return;
    }
    m_shellLibrary = LoadLibraryW(u"aygshell.dll");
    if (m_shellLibrary) {
        m_vibrateProc = reinterpret_cast<VibrateProc>(GetProcAddress(m_shellLibrary, "Vibrate"));
        m_vibrateStopProc = reinterpret_cast<VibrateStopProc>(GetProcAddress(m_shellLibrary, "VibrateStop"));
    }
}

Vibrator::~Vibrator()
{
    Set(false);
    if (m_shellLibrary)
        FreeLibrary(m_shellLibrary);
    if (m_powerRequirement)
        ReleasePowerRequirement(m_powerRequirement);
}

void Vibrator::Set(bool on)
{
    if (m_usesLed) {
        if (m_ledIndex < 0)
            return;
        if (on && !m_powerRequirement)
            m_powerRequirement = SetPowerRequirement(u"NLD1:", D0, POWER_NAME | POWER_FORCE, nullptr, 0);
        NLED_SETTINGS_INFO settings {};
        settings.LedNum = static_cast<UINT>(m_ledIndex);
        settings.OffOnBlink = on ? 1 : 0;
        NLedSetDevice(NLED_SETTINGS_INFO_ID, &settings);
        if (!on && m_powerRequirement) {
            ReleasePowerRequirement(m_powerRequirement);
            m_powerRequirement = nullptr;
        }
        return;
    }
    if (!m_vibrateProc || !m_vibrateStopProc)
        return;
    if (on)
        m_vibrateProc(0, nullptr, TRUE, INFINITE);
    else
        m_vibrateStopProc();
}
