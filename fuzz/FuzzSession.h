// One session for many inputs, as the plug-in keeps one across connections. Making a session
// per input (its settings, its notice window, its keep-alive thread, the library around it) cost
// a hundred times what the packets of an input do. Between inputs the session ends the way a
// dropped connection ends it, and the library forgets the user; every so often, and after any
// input that left a socket behind, the session and the library start afresh.
#pragma once

#include "../connection/tests/TestSession.h"
#include "FuzzLibrary.h"
#include "Session.h"

#include <api/Api.h>

#include <cstdint>
#include <cstdlib>

class FuzzSession {
public:
    // The session for this input: offline, no sub-id, no resume key, no bridges.
    static Session& Begin()
    {
        FuzzSession& self = Instance();
        if (!self.m_made) {
            static const bool cleanAtExit = [] { return std::atexit(&Renew) == 0; }();
            (void)cleanAtExit;
            KeepProfileMapsInSight();
            self.m_owner.Start();
            self.m_made = true;
        }
        return self.m_owner.Get();
    }

    // Clears what the input left: its connection's state, the user's groups and messages.
    static void End()
    {
        FuzzSession& self = Instance();
        if (self.m_made) {
            Session& session = self.m_owner.Get();
            if (session.IsConnected() || session.HasSocket() || ++self.m_inputs >= kRenewEvery) {
                Renew();
                return;
            }
            session.WakeupTimer::Stop();
            session.Incoming().FailAll();
            session.OnSessionEnded();
            // What the session would drop as it goes: the variants hold its maps by text alone.
            for (const char* variant : { kVariantUnparsedBridges, kVariantSupportedServices }) {
                OwnedDataMap held(static_cast<DataMapHandle>(QV_GetVariantPtr(variant)));
                QV_SetVariantPtr(variant, nullptr);
            }
            session.SetBridges(nullptr);
            session.SetServiceTypes(nullptr);
            session.SetSubId(0);
            session.SetSignUpMode(false);
        }
        QV_SetVariantLong(kVariantConnectionState, Session::Offline);
        QV_Cleanup_User();
        QV_PruneMessages();
    }

    // A fresh session and library for the next input, as a fresh process would have.
    static void Renew()
    {
        FuzzSession& self = Instance();
        if (self.m_made) {
            self.m_owner.Get().Incoming().FailAll();
            self.m_owner.Stop();
            self.m_made = false;
        }
        self.m_inputs = 0;
        QV_PruneMessages();
        QV_API_Cleanup();
    }

private:
    // Often enough that the contacts a session meets stay few.
    static constexpr uint32_t kRenewEvery = 256;

    static FuzzSession& Instance()
    {
        // Never destroyed: the library's own exit handlers may run after this one's would.
        static FuzzSession* instance = new FuzzSession;
        return *instance;
    }

    TestSession m_owner;
    bool m_made { false };
    uint32_t m_inputs { 0 };
};
