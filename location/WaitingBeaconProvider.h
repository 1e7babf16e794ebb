// A beacon provider whose refresh asks the device and takes what has been answered a fixed time
// later, whatever has arrived by then; the end of the wait ends the refresh for the manager.
#pragma once

#include "LocationNames.h"
#include "PositionProvider.h"

#include <toolkit/Timer.h>

#include <api/Events.h>

class WaitingBeaconProvider : public BeaconProvider, private Timer {
public:
    static constexpr DWORD kRefreshMilliseconds = 6000;

    bool IsAsync() const final { return true; }

protected:
    // A request went out: its answers are taken when the wait is over.
    void AwaitAnswers() { StartTimer(kRefreshMilliseconds); }
    // Called by a destructor, so that no wait ends on a provider half gone.
    void CancelWait() { StopTimer(); }
    // The wait is over.
    virtual void TakeAnswers() = 0;

private:
    void OnTimer() final
    {
        StopTimer();
        TakeAnswers();
        QV_EventRaise(kEventBeaconProviderRefreshed, nullptr);
    }
};
