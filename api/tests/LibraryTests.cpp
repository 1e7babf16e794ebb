#include "ApiFixture.h"

#include <string>
#include <api/Names.h>
#include <vector>

namespace {

using Library = ApiFixture;

TEST_F(Library, IdentifiersStartAt32768InEachLifeOfTheState)
{
    EXPECT_EQ(QV_GetLUID(), 32768);
    EXPECT_EQ(QV_GetLUID(), 32769);
    QV_API_Cleanup();
    EXPECT_EQ(QV_GetLUID(), 32768);
}

TEST_F(Library, AudioLockIsACounterWithoutFloor)
{
    struct Step {
        const char* what;
        int action; // 0 lock, 1 try, 2 unlock
        int32_t tryResult;
    };
    const Step steps[] = {
        { "free lock is taken", 1, 1 },
        { "held lock is refused", 1, 0 },
        { "unlock", 2, 0 },
        { "taken again", 1, 1 },
        { "unlock", 2, 0 },
        { "unlock below zero", 2, 0 },
        { "refused at -1", 1, 0 },
        { "lock back to 0", 0, 0 },
        { "free again", 1, 1 },
    };
    for (const auto& step : steps) {
        switch (step.action) {
        case 0: QV_AudioLock(); break;
        case 1: EXPECT_EQ(QV_AudioTryLock(), step.tryResult) << step.what; break;
        default: QV_AudioUnlock(); break;
        }
    }
}

// A plug-in object as a plug-in module builds it, logging its operations.
class LoggingPlugin final : public Plugin {
public:
    LoggingPlugin(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {
    }
    void Start() override
    {
        m_log.push_back("start " + m_name);
        started = 1;
    }
    void Stop() override
    {
        m_log.push_back("stop " + m_name);
        started = 0;
    }
    const char* Name() override { return ""; }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST_F(Library, PluginsStartInOrderAndOnlyStartedOnesStop)
{
    std::vector<std::string> log;
    LoggingPlugin a(log, "a"), b(log, "b"), never(log, "never");
    QV_PluginAdd(&a);
    QV_PluginStopAll();
    EXPECT_TRUE(log.empty());

    QV_PluginAdd(&b);
    QV_PluginStartAll();
    QV_PluginStartAll();
    QV_PluginAdd(&never);
    QV_PluginStopAll();
    EXPECT_EQ(log, (std::vector<std::string> { "start a", "start b", "start a", "start b", "stop a", "stop b" }));
}

TEST_F(Library, PremiumStateFollowsPrivilegeBits)
{
    EXPECT_EQ(QV_GetPremiumState(), 0);
    QV_SetVariantLong(kVariantPrivileges, 0x800);
    EXPECT_EQ(QV_GetPremiumState(), 1);
    QV_SetVariantLong(kVariantPrivileges, 0x800 | 0x100000);
    EXPECT_EQ(QV_GetPremiumState(), 2);
    QV_SetVariantLong(kVariantPrivileges, 0x40000);
    EXPECT_EQ(QV_GetPremiumState(), 0);
}

intptr_t CountUserChanged(void* context, void*)
{
    ++*static_cast<int*>(context);
    return 0;
}

TEST_F(Library, UserCleanupRaisesUserChangedAndReturnsItsSubscriberCount)
{
    int calls = 0;
    Subscription* s = QV_EventSubscribe(&CountUserChanged, kEventUserChanged, &calls, 0);
    EXPECT_EQ(QV_Cleanup_User(), 1);
    EXPECT_EQ(calls, 1);
    QV_EventUnsubscribe(s);
    EXPECT_EQ(QV_Cleanup_User(), 0);
}

// A "user/changed" subscriber may ask for the primary service while the library ends: it must get
// the one the library still holds, not a new one that nobody would release.
TEST_F(Library, TheEndOfTheUserIsToldWhileThePrimaryServiceIsStillHeld)
{
    // Held across the end, so that its address cannot come back as another service's.
    ServiceHandle before = QV_GetPrimaryService();
    ASSERT_NE(before, nullptr);
    struct Asker {
        ServiceHandle got { nullptr };
        static intptr_t Callback(void* context, void*)
        {
            auto* asker = static_cast<Asker*>(context);
            if (!asker->got)
                asker->got = QV_GetPrimaryService();
            return 0;
        }
    } asker;
    Subscription* s = QV_EventSubscribe(&Asker::Callback, kEventUserChanged, &asker, 0);
    QV_API_Cleanup();
    EXPECT_EQ(asker.got, before);
    QV_EventUnsubscribe(s);
    if (asker.got)
        QV_ReleaseService(asker.got);
    QV_ReleaseService(before);
}

TEST_F(Library, PluginObjectKeepsItsFieldOrder)
{
    // Started flag right after the operations table, then the module handle.
    std::vector<std::string> log;
    LoggingPlugin p(log, "p");
    auto* base = reinterpret_cast<char*>(static_cast<Plugin*>(&p));
    EXPECT_EQ(reinterpret_cast<char*>(&p.started) - base, static_cast<ptrdiff_t>(sizeof(void*)));
    EXPECT_EQ(reinterpret_cast<char*>(&p.module) - base, static_cast<ptrdiff_t>(2 * sizeof(void*)));
}

}
