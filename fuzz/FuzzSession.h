// One session for many inputs, as the plug-in keeps one across connections. Making a session
// per input (its settings, its notice window, its keep-alive thread, the library around it) cost
// a hundred times what the packets of an input do. Between inputs the session ends the way a
// dropped connection ends it, and the library forgets the user; every so often, and after any
// input that left a socket behind, the session and the library start afresh. A keep-alive
// waiter that an input started waits on for the next one: a thread started and joined per input
// would cost more than the input.
#pragma once

#include "../connection/tests/TestSession.h"
#include "FuzzLibrary.h"
#include "Session.h"

#include <api/Api.h>

#include <cstdint>

class FuzzSession {
public:
    // The session for this input: offline, no sub-id, no resume key, no bridges.
    static Session& Begin()
    {
        FuzzSession& self = Instance();
        if (!self.m_made) {
            KeepProfileMapsInSight();
            self.m_owner.Start();
            self.m_made = true;
            // The run's end takes the session while the thread's message queue, made before
            // this, is still there: a waiting keep-alive is stopped through it. A thread's own
            // objects go in the reverse of their making, all before the exit handlers.
            static thread_local TornDownAtExit tornDown;
            (void)tornDown;
        }
        return self.m_owner.Get();
    }

    // What a target keeps beside the session (objects that refer to it or to the library's
    // handles) goes through `drop` before a renewal takes the session and the library.
    static void KeepBeside(void (*drop)(Session& session)) { Instance().m_dropBeside = drop; }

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
            // Moved where it cannot fire during the run; the next input's arming moves it back.
            if (session.Armed())
                session.WakeupTimer::Start(kParkedMs);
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
            if (self.m_dropBeside)
                self.m_dropBeside(self.m_owner.Get());
            self.m_owner.Get().Incoming().FailAll();
            self.m_owner.Stop();
            self.m_made = false;
        }
        self.m_inputs = 0;
        QV_PruneMessages();
        QV_API_Cleanup();
    }

private:
    struct TornDownAtExit {
        ~TornDownAtExit() { Renew(); }
    };

    // Often enough that the contacts a session meets stay few.
    static constexpr uint32_t kRenewEvery = 256;
    // A week: far past any run, well inside the timer's 32-bit milliseconds.
    static constexpr uint32_t kParkedMs = 7u * 24 * 3600 * 1000;

    static FuzzSession& Instance()
    {
        // Never destroyed: the library's own exit handlers may run after this one's would.
        static FuzzSession* instance = new FuzzSession;
        return *instance;
    }

    TestSession m_owner;
    void (*m_dropBeside)(Session&) { nullptr };
    bool m_made { false };
    uint32_t m_inputs { 0 };
};
