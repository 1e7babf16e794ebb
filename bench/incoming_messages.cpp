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
    uint64_t id = 1000000;
    int64_t handled = 0;
    for (auto _ : state) {
        const uint64_t first = id;
        Packet pieces[3] = { PieceOf(first, 0, false), PieceOf(first + 1, first, false), PieceOf(first + 2, first, true) };
        for (Packet& piece : pieces)
            OnMesg(session, piece);
        id += 3;
        // The unread lists hold every message; a user reads them now and then.
        if (++handled % 1024 == 0)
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
