#include "ApiFixture.h"

#include <string>
#include <api/Names.h>
#include <api/Connection.h>
#include <vector>

namespace {

// Records every call as "<name>:<parameter>" in one shared log.
struct Recorder {
    std::vector<std::string>* log { nullptr };
    std::string name;

    static intptr_t Callback(void* context, void* parameter)
    {
        auto* self = static_cast<Recorder*>(context);
        self->log->push_back(self->name + ":" + std::to_string(reinterpret_cast<intptr_t>(parameter)));
        return 0;
    }
};

using Events = ApiFixture;

TEST_F(Events, RaiseOfUnknownNameReturnsZero)
{
    EXPECT_EQ(QV_EventRaise("nobody/listens", nullptr), 0);
}

TEST_F(Events, FirstCalledSubscribersRunBeforeOrdinaryOnesAndAreNotCounted)
{
    std::vector<std::string> log;
    Recorder ordinaryA { &log, "a" }, ordinaryB { &log, "b" }, first { &log, "first" };
    Subscription* a = QV_EventSubscribe(&Recorder::Callback, kEventMessagesNew, &ordinaryA, 0);
    Subscription* f = QV_EventSubscribe(&Recorder::Callback, kEventMessagesNew, &first, 1);
    Subscription* b = QV_EventSubscribe(&Recorder::Callback, kEventMessagesNew, &ordinaryB, 0);
    ASSERT_TRUE(a && f && b);

    EXPECT_EQ(QV_EventRaise(kEventMessagesNew, reinterpret_cast<void*>(7)), 2);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "first:7");
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()).size(), 2u);

    QV_EventUnsubscribe(a);
    QV_EventUnsubscribe(f);
    log.clear();
    EXPECT_EQ(QV_EventRaise(kEventMessagesNew, nullptr), 1);
    EXPECT_EQ(log, std::vector<std::string> { "b:0" });
    QV_EventUnsubscribe(b);
}

TEST_F(Events, NamesAreExactAndCaseSensitive)
{
    std::vector<std::string> log;
    Recorder r { &log, "r" };
    Subscription* s = QV_EventSubscribe(&Recorder::Callback, "GUIRefresh", &r, 0);
    EXPECT_EQ(QV_EventRaise("guirefresh", nullptr), 0);
    EXPECT_EQ(QV_EventRaise("GUIRefresh ", nullptr), 0);
    EXPECT_EQ(QV_EventRaise("GUIRefresh", nullptr), 1);
    EXPECT_EQ(log.size(), 1u);
    QV_EventUnsubscribe(s);
}

// A subscriber that gives back subscriptions of the same event while it is being raised.
struct Unsubscriber {
    std::vector<Subscription*>* toRelease { nullptr };
    int* calls { nullptr };

    static intptr_t Callback(void* context, void* parameter)
    {
        auto* self = static_cast<Unsubscriber*>(context);
        ++*self->calls;
        for (Subscription*& s : *self->toRelease) {
            QV_EventUnsubscribe(s);
            s = nullptr;
        }
        (void)parameter;
        return 0;
    }
};

TEST_F(Events, SubscribersMayUnsubscribeThemselvesAndOthersDuringARaise)
{
    // Every subscriber releases every subscription, its own included: whichever runs first
    // leaves nothing to call, and the walk must not touch the freed ones.
    constexpr int kSubscribers = 10;
    std::vector<Subscription*> subscriptions;
    int calls = 0;
    Unsubscriber unsubscriber { &subscriptions, &calls };
    for (int i = 0; i < kSubscribers; ++i)
        subscriptions.push_back(QV_EventSubscribe(&Unsubscriber::Callback, kEventContactChanged, &unsubscriber, i % 2));
    EXPECT_EQ(QV_EventRaise(kEventContactChanged, nullptr), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(QV_EventRaise(kEventContactChanged, nullptr), 0);
    EXPECT_EQ(calls, 1);
}

struct SelfRemover {
    Subscription* self { nullptr };
    int calls { 0 };
    static intptr_t Callback(void* context, void*)
    {
        auto* me = static_cast<SelfRemover*>(context);
        ++me->calls;
        QV_EventUnsubscribe(me->self);
        me->self = nullptr;
        return 0;
    }
};

TEST_F(Events, EachSubscriberThatRemovesOnlyItselfStillLetsTheOthersRun)
{
    std::vector<SelfRemover> removers(10);
    for (auto& r : removers)
        r.self = QV_EventSubscribe(&SelfRemover::Callback, "once", &r, 0);
    EXPECT_EQ(QV_EventRaise("once", nullptr), 0);
    for (const auto& r : removers)
        EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(QV_EventRaise("once", nullptr), 0);
    for (const auto& r : removers)
        EXPECT_EQ(r.calls, 1);
}

struct Cleaner {
    int calls { 0 };
    static intptr_t Callback(void* context, void*)
    {
        ++static_cast<Cleaner*>(context)->calls;
        QV_API_Cleanup();
        return 0;
    }
};

TEST_F(Events, CleaningTheLibraryUpFromACallbackEndsTheRaiseSafely)
{
    Cleaner cleaner;
    Subscription* a = QV_EventSubscribe(&Cleaner::Callback, "app/exit", &cleaner, 0);
    Subscription* b = QV_EventSubscribe(&Cleaner::Callback, "app/exit", &cleaner, 0);
    // The raise holds its event, so the walk finishes over the detached state.
    QV_EventRaise("app/exit", nullptr);
    EXPECT_EQ(cleaner.calls, 2);
    EXPECT_EQ(QV_EventRaise("app/exit", nullptr), 0);
    EXPECT_EQ(cleaner.calls, 2);
    // Both outlived their event: giving them back only frees them.
    QV_EventUnsubscribe(a);
    QV_EventUnsubscribe(b);
}

TEST_F(Events, UnsubscribeOfNullDoesNothingAndAfterCleanupOnlyFrees)
{
    QV_EventUnsubscribe(nullptr);
    QV_VariantUnsubscribe(nullptr);
    QV_ContactUnsubscribe(nullptr);
    std::vector<std::string> log;
    Recorder r { &log, "r" };
    Subscription* s = QV_EventSubscribe(&Recorder::Callback, kEventUserChanged, &r, 0);
    Subscription* v = QV_VariantSubscribe(&Recorder::Callback, kVariantConnectionState, &r);
    QV_API_Cleanup();
    // The cleanup raised "user/changed" once before the event went.
    EXPECT_EQ(log, std::vector<std::string> { "r:0" });
    QV_EventUnsubscribe(s);
    QV_VariantUnsubscribe(v);
    QV_SetVariantLong(kVariantConnectionState, 100);
    EXPECT_EQ(log.size(), 1u);
}

using Variants = ApiFixture;

TEST_F(Variants, NotifyOnlyWhenTheTextChanges)
{
    std::vector<std::string> log;
    Recorder r { &log, "v" };
    Subscription* s = QV_VariantSubscribe(&Recorder::Callback, kVariantUnreadCount, &r);

    struct Step {
        const char* what;
        void (*set)();
        size_t notificationsAfter;
    };
    const Step steps[] = {
        { "first integer 0 on a new variant", [] { QV_SetVariantLong(kVariantUnreadCount, 0); }, 1 },
        { "the same integer again", [] { QV_SetVariantLong(kVariantUnreadCount, 0); }, 1 },
        { "text 5", [] { QV_SetVariantString(kVariantUnreadCount, "5"); }, 2 },
        { "integer 5 is the same text", [] { QV_SetVariantLong(kVariantUnreadCount, 5); }, 2 },
        { "text 05 differs from 5", [] { QV_SetVariantString(kVariantUnreadCount, "05"); }, 3 },
        { "null text empties it", [] { QV_SetVariantString(kVariantUnreadCount, nullptr); }, 4 },
        { "empty text again", [] { QV_SetVariantString(kVariantUnreadCount, ""); }, 4 },
    };
    for (const auto& step : steps) {
        step.set();
        EXPECT_EQ(log.size(), step.notificationsAfter) << step.what;
    }
    for (const auto& entry : log)
        EXPECT_EQ(entry, "v:0");
    QV_VariantUnsubscribe(s);
}

TEST_F(Variants, ReadAsNumbersTheWayAtolDoes)
{
    struct Case {
        const char* text;
        int32_t number;
    };
    const Case cases[] = {
        { " 12abc", 12 }, { "abc", 0 }, { "", 0 }, { "-2147483648", INT32_MIN }, { "+7", 7 },
        { "\t-3x", -3 }, { "- 3", 0 }, { "2147483647", INT32_MAX },
    };
    for (const auto& c : cases) {
        QV_SetVariantString("n", c.text);
        EXPECT_EQ(QV_GetVariantLong("n"), c.number) << '"' << c.text << '"';
    }
}

TEST_F(Variants, PointersKeepTheirFullWidth)
{
    void* high = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffd12345678abcdULL));
    QV_SetVariantPtr(kVariantMainWindow, high);
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainWindow), high);
    char text[32];
    ASSERT_EQ(QV_GetVariantString(kVariantMainWindow, text), 19);
    EXPECT_STREQ(text, "9222547627922992077");
    QV_SetVariantPtr(kVariantMainWindow, nullptr);
    EXPECT_EQ(QV_GetVariantPtr(kVariantMainWindow), nullptr);
    EXPECT_EQ(QV_GetVariantPtr("never.set"), nullptr);
}

TEST_F(Variants, StringReadsGiveLengthFirstThenTheText)
{
    EXPECT_EQ(QV_GetVariantString("never.used", nullptr), 0);
    QV_SetVariantString("Registration/Captcha/Response", "x7 k2");
    ASSERT_EQ(QV_GetVariantString("Registration/Captcha/Response", nullptr), 5);
    char buffer[6] = { 'z', 'z', 'z', 'z', 'z', 'z' };
    EXPECT_EQ(QV_GetVariantString("Registration/Captcha/Response", buffer), 5);
    EXPECT_STREQ(buffer, "x7 k2");
}

// Variant subscribers that give back their own and each other's subscriptions while notified.
struct VariantUnsubscriber {
    std::vector<Subscription*>* all { nullptr };
    int calls { 0 };
    static intptr_t Callback(void* context, void*)
    {
        auto* self = static_cast<VariantUnsubscriber*>(context);
        ++self->calls;
        for (Subscription*& s : *self->all) {
            QV_VariantUnsubscribe(s);
            s = nullptr;
        }
        return 0;
    }
};

TEST_F(Variants, SubscribersMayUnsubscribeDuringANotification)
{
    std::vector<Subscription*> all;
    std::vector<VariantUnsubscriber> subscribers(10);
    for (auto& s : subscribers) {
        s.all = &all;
        all.push_back(QV_VariantSubscribe(&VariantUnsubscriber::Callback, kVariantConnectionState, &s));
    }
    QV_SetVariantLong(kVariantConnectionState, 30);
    int calls = 0;
    for (const auto& s : subscribers)
        calls += s.calls;
    EXPECT_EQ(calls, 1);
    QV_SetVariantLong(kVariantConnectionState, 100);
    calls = 0;
    for (const auto& s : subscribers)
        calls += s.calls;
    EXPECT_EQ(calls, 1);
}

// A variant subscriber that sets the variant again while it is notified: the nested set
// notifies once more, and the walk survives it.
struct Echo {
    int calls { 0 };
    static intptr_t Callback(void* context, void*)
    {
        auto* self = static_cast<Echo*>(context);
        if (++self->calls == 1)
            QV_SetVariantString(kVariantConnectionState, "30");
        return 0;
    }
};

TEST_F(Variants, SetFromInsideANotificationNotifiesAgain)
{
    Echo echo;
    Subscription* s = QV_VariantSubscribe(&Echo::Callback, kVariantConnectionState, &echo);
    QV_SetVariantLong(kVariantConnectionState, 10);
    EXPECT_EQ(echo.calls, 2);
    EXPECT_EQ(QV_GetVariantLong(kVariantConnectionState), 30);
    QV_VariantUnsubscribe(s);
}

}
