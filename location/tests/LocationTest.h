// The location plug-in's parts on the simulated phone, in the test process: a held device clock
// that only the test moves on, a signed-in user whose own contact the messaging plug-in's
// "Service/%p/GetMyHandle" would give, and what the plug-in sends in place of the session.
#pragma once

#include "../../connection/tests/MessagePump.h"
#include "../../common/tests/TestDevice.h"

#include <api/Api.h>
#include <platform/DeviceSimulator.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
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
        for (DWORD passed = 0; passed < milliseconds; passed += step) {
            simulator::AdvanceClock(std::min(step, milliseconds - passed));
            Settle();
        }
    }

    // Moves device time on in steps until the condition holds (at most `limit` ms of it).
    bool AdvanceUntil(const std::function<bool()>& condition, DWORD limit, DWORD step = 1000)
    {
        for (DWORD passed = 0; !condition(); passed += step) {
            if (passed >= limit)
                return false;
            simulator::AdvanceClock(step);
            Settle();
        }
        return true;
    }

    // Waits until the radio has answered every request whose answer is due by now and every WiFi
    // scan due has ended (their threads run on their own), then handles this thread's messages.
    void Settle()
    {
        // Not handling messages meanwhile: a refresh's time-out must not overtake an answer due first.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!DueAnswersGiven() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pump::For(std::chrono::milliseconds(1));
    }

    // What the simulator was told to take for an answer; tests that change it say so here too.
    DWORD radioDelay { 50 };
    DWORD scanTime { 2000 };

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
    bool DueAnswersGiven() const
    {
        const DWORD now = GetTickCount();
        int dueRequests = 0, answers = 0, dueScans = 0, scans = 0;
        for (const auto& record : simulator::Records()) {
            auto is = [&](const char* prefix) { return record.text.rfind(prefix, 0) == 0; };
            if (record.device == "radio") {
                if (is("request ") && now - record.time >= radioDelay)
                    ++dueRequests;
                else if (is("answer "))
                    ++answers;
                else if (is("deinit"))
                    dueRequests = answers; // what was asked of a closed handle is never answered
            } else if (record.device == "wifi") {
                const bool started = is("refresh ") && record.text.find(" refused") == std::string::npos
                    && record.text.find(" unknown") == std::string::npos;
                if (started && now - record.time >= scanTime)
                    ++dueScans;
                else if (is("scanned "))
                    ++scans;
            }
        }
        return answers >= dueRequests && scans >= dueScans;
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
