// Incoming messages stored per second: a message of three 512-byte pieces created in the store
// and completed through the set of messages awaiting pieces, the same message handed as three
// "MESG" packets to the session's handler (sender lookup, events, unread count), beside copying
// the same bytes into a fresh buffer. The messages counter is the figure to compare.
#include "IncomingMessages.h"
#include "MessageCommands.h"
#include "Session.h"
#include "../connection/tests/TestSession.h"

#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kPiece(512, 'm');

void BM_IncomingMessageInPieces(benchmark::State& state)
{
    ContactHandle sender = QV_CreateContact(nullptr);
    IncomingMessages set;
    int64_t id = 1;
    for (auto _ : state) {
        MessageData record {};
        record.size = sizeof record;
        record.mask = 0xFFFFF7FF;
        record.id = id;
        record.sender = sender;
        record.contentType = "text/plain";
        record.body = kPiece.data();
        record.bodyLength = int32_t(kPiece.size());
        MessageHandle message = QV_CreateMessage(&record);
        set.Add(OwnedMessage(QV_DuplicateMessageHandle(message)));
        set.Continue(sender, id, kPiece.data(), int32_t(kPiece.size()), false);
        set.Continue(sender, id, kPiece.data(), int32_t(kPiece.size()), true);
        QV_ReleaseMessage(message);
        ++id;
    }
    state.counters["messages"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    QV_ReleaseContact(sender);
    QV_API_Cleanup();
}
BENCHMARK(BM_IncomingMessageInPieces);

// One piece of a message from contact 1003, as the server sends it.
Packet PieceOf(uint64_t id, uint64_t correlationId, bool last)
{
    Packet packet("MESG");
    packet.SetHeaderUInt64("Mesg-Id", id);
    packet.SetHeaderUInt64("Source-Id", 1003);
    if (correlationId != 0)
        packet.SetHeaderUInt64("Correlation-Id", correlationId);
    else {
        packet.SetHeader("Content-Type", "text/plain");
        packet.SetHeader("Timestamp", "1765490000.250000");
        packet.SetHeader("Total-Length", "1536");
    }
    if (last)
        packet.SetHeader("Last", "1");
    packet.SetBody(kPiece);
    return packet;
}

void BM_IncomingMessageThroughTheHandler(benchmark::State& state)
{
    TestSession owner;
    Session& session = owner.Start();
    // The packets are made ahead, a batch at a time with the clock stopped, so the figure is the
    // handler's; each message needs ids of its own, or it is taken as one the server sent again.
    constexpr size_t kBatch = 1024;
    std::vector<Packet> pieces;
    pieces.reserve(3 * kBatch);
    size_t next = 0;
    uint64_t id = 1000000;
    for (auto _ : state) {
        if (next == pieces.size()) {
            state.PauseTiming();
            pieces.clear();
            for (size_t i = 0; i < kBatch; ++i, id += 3) {
                pieces.push_back(PieceOf(id, 0, false));
                pieces.push_back(PieceOf(id + 1, id, false));
                pieces.push_back(PieceOf(id + 2, id, true));
            }
            next = 0;
            state.ResumeTiming();
        }
        for (int i = 0; i < 3; ++i)
            OnMesg(session, pieces[next++]);
        // The unread lists hold every message; a user reads them now and then.
        if (next == pieces.size())
            QV_PruneMessages();
    }
    state.counters["messages"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    owner.Stop();
    QV_API_Cleanup();
}
BENCHMARK(BM_IncomingMessageThroughTheHandler);

void BM_CopyOfTheSameBytes(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<char> body;
        for (int i = 0; i < 3; ++i)
            body.insert(body.end(), kPiece.begin(), kPiece.end());
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["messages"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyOfTheSameBytes);

}

BENCHMARK_MAIN();
