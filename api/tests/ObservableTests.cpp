// The time of a notifier's last raise, read from the device clock held at chosen instants.
#include "Observable.h"
#include "Subscription.h"

#include <DeviceTest.h>
#include <common/TimeOfDay.h>
#include <platform/DeviceSimulator.h>

#include <utility>
#include <vector>

namespace {

namespace simulator = platform::simulator;

using Stamp = std::pair<int32_t, int32_t>;

Stamp LastRaise(const Observable& observable)
{
    return { observable.LastRaiseSeconds(), observable.LastRaiseMicroseconds() };
}

class RaiseTime : public testdevice::DeviceTest {
protected:
    void TearDown() override { simulator::UseHostClock(); }
};

TEST_F(RaiseTime, IsTheHeldInstantInSecondsAndWholeMillisecondsSince1970)
{
    struct Case {
        SYSTEMTIME at;
        Stamp expected;
    };
    const Case cases[] = {
        { { 1970, 1, 0, 1, 0, 0, 0, 0 }, { 0, 0 } },
        { { 2000, 2, 0, 29, 23, 59, 59, 999 }, { 951868799, 999000 } },
        { { 2000, 3, 0, 1, 0, 0, 0, 0 }, { 951868800, 0 } },
        { { 2024, 12, 0, 31, 23, 59, 59, 999 }, { 1735689599, 999000 } },
        { { 2025, 1, 0, 1, 0, 0, 0, 1 }, { 1735689600, 1000 } },
        { { 2038, 1, 0, 19, 3, 14, 7, 999 }, { 2147483647, 999000 } },
    };
    Observable observable;
    Subscription* subscription = observable.Subscribe([](void*, void*) -> intptr_t { return 0; }, nullptr, false);
    ASSERT_NE(subscription, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.wYear << "-" << c.at.wMonth << "-" << c.at.wDay);
        simulator::SetClock(c.at, false);
        Observable made;
        EXPECT_EQ(LastRaise(made), c.expected) << "made";
        observable.Raise(nullptr);
        EXPECT_EQ(LastRaise(observable), c.expected) << "raised";
    }
    delete subscription;
}

TEST_F(RaiseTime, DropsWhatTheClockHoldsBelowAMillisecond)
{
    simulator::HoldClock(); // where the host's clock stood, almost surely between two milliseconds
    Observable observable;
    TimeOfDay now;
    CurrentTime(now);
    EXPECT_EQ(LastRaise(observable), Stamp(now.seconds, now.microseconds));
    EXPECT_EQ(observable.LastRaiseMicroseconds() % 1000, 0);
}

// Every subscriber of one raise reads the same time, even when one of them moves the clock on;
// a raise with nobody to call leaves the time as it was.
TEST_F(RaiseTime, IsReadOncePerRaiseThatReachesASubscriber)
{
    struct Reader {
        Observable* observable;
        std::vector<Stamp>* seen;
        bool movesTheClock;
        static intptr_t Read(void* context, void*)
        {
            auto* self = static_cast<Reader*>(context);
            self->seen->push_back(LastRaise(*self->observable));
            if (self->movesTheClock)
                simulator::AdvanceClock(1500);
            return 0;
        }
    };
    simulator::SetClock({ 2024, 2, 0, 29, 23, 59, 59, 0 }, false);
    Observable observable;
    std::vector<Stamp> seen;
    std::vector<Reader> readers(4, Reader { &observable, &seen, false });
    readers[0].movesTheClock = true;
    std::vector<Subscription*> subscriptions;
    for (size_t i = 0; i < readers.size(); ++i)
        subscriptions.push_back(observable.Subscribe(&Reader::Read, &readers[i], i % 2 == 0));

    observable.Raise(nullptr);
    const Stamp first { 1709251199, 0 };
    EXPECT_EQ(seen, std::vector<Stamp>(readers.size(), first));

    seen.clear();
    observable.Raise(nullptr);
    const Stamp second { 1709251200, 500000 };
    EXPECT_EQ(seen, std::vector<Stamp>(readers.size(), second));

    for (Subscription* subscription : subscriptions)
        delete subscription;
    simulator::AdvanceClock(1500);
    EXPECT_EQ(observable.Raise(nullptr), 0);
    EXPECT_EQ(LastRaise(observable), second);
}

}
