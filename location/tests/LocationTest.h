// The location plug-in's parts on the simulated phone, in the test process: a held device clock
// that only the test moves on, a signed-in user whose own contact the messaging plug-in's
// "Service/%p/GetMyHandle" would give, and what the plug-in sends in place of the session.
#pragma once

#include "../../connection/tests/MessagePump.h"
#include "../../common/tests/TestDevice.h"

#include <api/Api.h>
#include <net/WakeupWindow.h>
#include <platform/DeviceSimulator.h>
#include <platform_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace locationtest {

namespace simulator = platform::simulator;

class LocationTest : public testdevice::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        QV_API_Cleanup();
        simulator::Reset();
        SYSTEMTIME start { 2026, 5, 0, 12, 10, 0, 0, 0 };
        simulator::SetClock(start, false);
        s_self = this;
        QV_RegisterFunction(kFunctionSendPacket, &LocationTest::OnSendPacket, this);
    }

    void TearDown() override
    {
        s_self = nullptr;
        ReleaseOwnContact();
        simulator::UseHostClock();
        simulator::Reset();
        QV_API_Cleanup();
    }

    // The user with this id signs in: its own contact is known to the primary service.
    void SignInAs(int64_t id)
    {
        ReleaseOwnContact();
        OwnedService primary(QV_GetPrimaryService());
        ContactData record {};
        record.size = sizeof record;
        record.mask = kContactMaskId | kContactMaskService;
        record.id = id;
        record.service = primary.Get();
        m_own = QV_CreateContact(&record);
        QV_RegisterFunction(ServiceFunctionName(kServiceGetMyHandle, primary.Get()).c_str(), &LocationTest::OnGetMyHandle,
                            this);
    }

    void SignOut() { QV_UnregisterFunction(ServiceFunctionName(kServiceGetMyHandle, OwnedService(QV_GetPrimaryService()).Get()).c_str()); }

    void SetConnectionState(int32_t state) { QV_SetVariantLong(kVariantConnectionState, state); }

    // Moves device time on in steps, handling what each step brought.
    void Advance(DWORD milliseconds, DWORD step = 100)
    {
        for (DWORD passed = 0; passed < milliseconds; passed += step)
            Step(std::min(step, milliseconds - passed));
    }

    // Moves device time on in steps until the condition holds (at most `limit` ms of it).
    bool AdvanceUntil(const std::function<bool()>& condition, DWORD limit, DWORD step = 1000)
    {
        for (DWORD passed = 0; !condition(); passed += step) {
            if (passed >= limit)
                return false;
            Step(step);
        }
        return true;
    }

    // Moves device time on and handles what that brought to this thread. The radio's answers, the
    // WiFi scans and the notifications due by then are given before AdvanceClock returns; a
    // wake-up timer whose notification fired posts its firing from its own waiter thread, and
    // that post is waited for.
    static void Step(DWORD milliseconds)
    {
        const std::vector<simulator::PendingNotification> armed = simulator::PendingNotifications();
        simulator::AdvanceClock(milliseconds);
        const std::vector<simulator::PendingNotification> left = simulator::PendingNotifications();
        for (const simulator::PendingNotification& notification : armed) {
            const bool fired = std::none_of(left.begin(), left.end(), [&](const simulator::PendingNotification& other) {
                return other.event_name == notification.event_name;
            });
            if (fired)
                HandleFiring();
        }
        PlatformTest_RunUntilIdle();
    }

    bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000)
    {
        return pump::Until(condition, std::chrono::milliseconds(milliseconds));
    }

    // The own profile's location.
    static void SetOwnLocation(float latitude, float longitude, const char* name = nullptr, const char* country = nullptr,
                               bool manual = false)
    {
        LocationData own {};
        own.size = sizeof own;
        own.mask = kLocationMaskLatitude | kLocationMaskLongitude;
        own.latitude = latitude;
        own.longitude = longitude;
        if (name) {
            own.mask |= kLocationMaskName;
            std::snprintf(own.name, sizeof own.name, "%s", name);
        }
        if (country) {
            own.mask |= kLocationMaskCountry;
            std::snprintf(own.country, sizeof own.country, "%s", country);
        }
        if (manual) {
            own.mask |= kLocationMaskSource;
            own.source = 1;
        }
        QV_SetLocationData(static_cast<DataMapHandle>(QV_GetVariantPtr(kVariantUserData)), &own, 0);
    }

    // The packets handed to "Connection/SendPacket"; refused (as when offline) while `online` is false.
    std::vector<std::string> sent;
    bool online { true };

private:
    // Handles this thread's messages, waiting for more, until a wake-up timer's firing has been
    // handled.
    static void HandleFiring()
    {
        const HWND wakeups = WakeupWindow::Instance().hwnd();
        for (;;) {
            MSG message;
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                WaitMessage();
                continue;
            }
            const bool firing = message.hwnd == wakeups && message.message == WakeupWindow::kFired;
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (firing)
                return;
        }
    }

    void ReleaseOwnContact()
    {
        if (m_own)
            QV_ReleaseContact(m_own);
        m_own = nullptr;
    }

    static intptr_t OnGetMyHandle(void* context, void*)
    {
        auto* self = static_cast<LocationTest*>(context);
        return self->m_own ? reinterpret_cast<intptr_t>(QV_DuplicateContactHandle(self->m_own)) : 0;
    }

    static intptr_t OnSendPacket(void* context, void* parameter)
    {
        auto* self = static_cast<LocationTest*>(context);
        auto* packet = static_cast<PacketBytes*>(parameter);
        if (!self->online || !packet)
            return 0;
        self->sent.emplace_back(static_cast<const char*>(packet->bytes), packet->length);
        return 1;
    }

    ContactHandle m_own { nullptr };
    static inline LocationTest* s_self = nullptr;
};

}
