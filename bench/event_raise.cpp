// Raising an event to 10 subscribers beside a plain loop over 10 std::function calls.
#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int kSubscribers = 10;

intptr_t Count(void* context, void* parameter)
{
    *static_cast<int64_t*>(context) += reinterpret_cast<intptr_t>(parameter);
    return 0;
}

void BM_EventRaiseTo10Subscribers(benchmark::State& state)
{
    int64_t total = 0;
    std::vector<Subscription*> subscriptions;
    for (int i = 0; i < kSubscribers; ++i)
        subscriptions.push_back(QV_EventSubscribe(&Count, kEventMessagesNew, &total, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(QV_EventRaise(kEventMessagesNew, reinterpret_cast<void*>(1)));
    for (Subscription* s : subscriptions)
        QV_EventUnsubscribe(s);
    benchmark::DoNotOptimize(total);
    QV_API_Cleanup();
}
BENCHMARK(BM_EventRaiseTo10Subscribers);

void BM_Reference10StdFunctionCalls(benchmark::State& state)
{
    int64_t total = 0;
    std::vector<std::function<intptr_t(void*)>> callbacks;
    for (int i = 0; i < kSubscribers; ++i)
        callbacks.emplace_back([&total](void* parameter) { return Count(&total, parameter); });
    for (auto _ : state) {
        for (auto& callback : callbacks)
            callback(reinterpret_cast<void*>(1));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_Reference10StdFunctionCalls);

}

BENCHMARK_MAIN();
