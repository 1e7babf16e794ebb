// Both sides send hundreds of messages while the server cuts the connection at random points:
// every message arrives exactly once or is reported failed, whether the session resumes after a
// cut or the server makes every reconnect a fresh sign-in; and a cut fails no more than the few
// messages on their way. The dice have a fixed seed, printed; YARVO_DROP_SEED tries another.
#include "MessageSender.h"
#include "MessageTestSupport.h"

#include <cstdlib>
#include <map>
#include <set>

using messagetest::MessageTest;

namespace {

constexpr int64_t kBob = 1003;
constexpr int64_t kEcho = 1004;
constexpr int kOutgoing = 200;
constexpr int kIncoming = 100;

unsigned DropSeed()
{
    if (const char* text = std::getenv("YARVO_DROP_SEED"))
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return 424242;
}

}

class MessageDropTest : public MessageTest {
protected:
    void SendAndReceiveThroughDrops(bool resume);

    // At every cut of a signed-in connection, the outgoing messages still waiting for answers:
    // only these may have reached the server unanswered, so only these may be shown failed.
    static intptr_t OnState(void* context, void*)
    {
        auto* self = static_cast<MessageDropTest*>(context);
        const int32_t state = QV_GetVariantLong(kVariantConnectionState);
        const bool signedIn = self->m_state == 50 || self->m_state == 60 || self->m_state == 70 || self->m_state == 100;
        if (state == 0 && signedIn) {
            ++self->m_cuts;
            for (auto& [body, message] : self->m_outgoing) {
                MessageData record = Record(message);
                if (record.failed == 0 && record.totalLength2 != record.bodyLength)
                    self->m_inFlightAtCuts.insert(message);
            }
        }
        self->m_state = state;
        return 0;
    }

    std::vector<std::pair<std::string, MessageHandle>> m_outgoing;
    int32_t m_state { 0 };
    int m_cuts { 0 };
    std::set<MessageHandle> m_inFlightAtCuts;
};

TEST_F(MessageDropTest, RandomDropsWithResumeLoseNoMessageAndDuplicateNone)
{
    SendAndReceiveThroughDrops(true);
}

TEST_F(MessageDropTest, RandomDropsWithFreshSignInsLoseNoMessageAndDuplicateNone)
{
    SendAndReceiveThroughDrops(false);
}

void MessageDropTest::SendAndReceiveThroughDrops(bool resume)
{
    const unsigned seed = DropSeed();
    std::printf("drop seed %u (YARVO_DROP_SEED=%u repeats it)\n", seed, seed);
    // Reconnects after the shortest back-off, 5 s.
    QV_SetSettingLong("advanced.powersave", 0);
    SignIn(resume ? std::vector<std::string> {} : std::vector<std::string> { "--refuse-resume", "fresh" });
    ASSERT_TRUE(PumpUntil([&] { return completed.size() == 3; }));
    Control("{\"cmd\": \"faults\", \"drop_chance\": 0.008, \"drop_seed\": "
                                                  + std::to_string(seed) + ", \"drop_limit\": 4}");

    std::vector<std::pair<std::string, MessageHandle>>& outgoing = m_outgoing;
    std::vector<std::string> incoming;
    m_state = static_cast<int32_t>(QV_GetVariantLong(kVariantConnectionState));
    Subscription* watch = QV_VariantSubscribe(&MessageDropTest::OnState, kVariantConnectionState, this);
    for (int i = 0; i < kOutgoing; ++i) {
        // Every tenth message goes in several pieces.
        const std::string body = Text(i % 10 == 0 ? 1100 : 40, "out" + std::to_string(i));
        const int cutsBefore = m_cuts;
        MessageHandle message = Send(kEcho, false, body);
        // Cut while its pieces were being written: in flight at that cut too.
        if (m_cuts != cutsBefore)
            m_inFlightAtCuts.insert(message);
        outgoing.emplace_back(body, message);
        if (i % 2 == 0) {
            const int n = i / 2;
            incoming.push_back(Text(n % 10 == 0 ? 1200 : 30, "in" + std::to_string(n)));
            Inject("bob", incoming.back());
        }
        PumpFor(40);
    }

    auto settled = [&](MessageHandle message) {
        MessageData record = Record(message);
        return record.failed == 1 || record.totalLength2 == record.bodyLength;
    };
    auto arrived = [&](int64_t sender, const std::string& body) {
        int count = 0;
        for (MessageHandle message : completed) {
            MessageData record = Record(message);
            count += record.failed == 0 && record.origin != 3 && SenderId(message) == sender && BodyOf(message) == body;
        }
        return count;
    };
    ASSERT_TRUE(PumpUntil([&] {
        if (QV_GetVariantLong(kVariantConnectionState) != 100)
            return false;
        for (auto& [body, message] : outgoing) {
            if (!settled(message) || (Record(message).failed == 0 && arrived(kEcho, body) == 0))
                return false;
        }
        return std::all_of(incoming.begin(), incoming.end(), [&](const std::string& b) { return arrived(kBob, b) > 0; });
    }, 150)) << "seed " << seed;
    // Late copies would show up now.
    PumpFor(1500);
    QV_VariantUnsubscribe(watch);

    int confirmed = 0, failed = 0, received = 0, duplicates = 0;
    for (auto& [body, message] : outgoing) {
        MessageData record = Record(message);
        const int atServer = ServerCount("echo", body);
        const int echoes = arrived(kEcho, body);
        if (record.failed) {
            ++failed;
            EXPECT_EQ(m_inFlightAtCuts.count(message), 1u) << body.substr(0, 8) << " failed but was not in flight at a cut";
            EXPECT_LE(atServer, 1) << body.substr(0, 8);
            EXPECT_LE(echoes, 1) << body.substr(0, 8);
        } else {
            ++confirmed;
            EXPECT_EQ(record.totalLength2, record.bodyLength) << body.substr(0, 8) << " neither failed nor confirmed";
            EXPECT_EQ(atServer, 1) << body.substr(0, 8);
            EXPECT_EQ(echoes, 1) << body.substr(0, 8);
        }
        received += echoes > 0;
        duplicates += std::max(atServer - 1, 0) + std::max(echoes - 1, 0);
    }
    for (const std::string& body : incoming) {
        const int copies = arrived(kBob, body);
        EXPECT_EQ(copies, 1) << body.substr(0, 8);
        received += copies > 0;
        duplicates += std::max(copies - 1, 0);
    }
    const std::string faults = Control("{\"cmd\": \"faults\"}");
    std::printf("%s, seed %u: drops %lld; sent %d, confirmed %d, failed %d (at most %d cuts x window %zu; "
                "in flight at the cuts: %zu); received %d of %d, duplicates %d\n",
                resume ? "resumed" : "fresh sign-ins", seed,
                static_cast<long long>(NumberField(faults, "random_drops")), kOutgoing, confirmed, failed, m_cuts,
                MessageSender::kWindow, m_inFlightAtCuts.size(), received, kOutgoing + kIncoming, duplicates);
    for (auto& [body, message] : outgoing)
        QV_ReleaseMessage(message);
    outgoing.clear();
    EXPECT_EQ(duplicates, 0) << "seed " << seed;
    // A resumed session answers what it had; a fresh one has forgotten the messages on their way.
    if (resume)
        EXPECT_EQ(failed, 0) << "seed " << seed;
    else
        EXPECT_LE(failed, m_cuts * static_cast<int>(MessageSender::kWindow)) << "seed " << seed;
}
