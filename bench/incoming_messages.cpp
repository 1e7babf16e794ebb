// Incoming messages stored per second: a message of three 512-byte pieces created in the store
// and completed through the set of messages awaiting pieces, beside copying the same bytes into
// a fresh buffer. The messages counter is the figure to compare.
#include "IncomingMessages.h"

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
        set.Add(QV_DuplicateMessageHandle(message));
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
