// Data-map encoding and parsing in MB/s beside a memcpy of the same bytes and, for parsing, beside
// a plain sorted map built from the same bytes: a profile-like map of many short entries, and one
// picture-sized value split into chunks.
#include <api/Api.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

DataMapHandle MakeMap(int shape)
{
    DataMapHandle map = QV_CreateDataMap();
    if (shape == 0) {
        for (int i = 0; i < 500; ++i) {
            std::string key = "user_data.extbridge.b" + std::to_string(i);
            std::string value = "value of entry number " + std::to_string(i * 7919);
            QV_SetDataMapString(map, key.c_str(), value.c_str());
        }
    } else {
        std::string picture(300000, '\0');
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(i * 31);
        QV_SetDataMapEntry(map, "avatar", picture.data(), static_cast<int32_t>(picture.size()));
        QV_SetDataMapString(map, "type", "image/png");
    }
    return map;
}

std::string Encoding(DataMapHandle map)
{
    std::string bytes(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, bytes.data());
    return bytes;
}

void BM_DataMapEncode(benchmark::State& state)
{
    DataMapHandle map = MakeMap(static_cast<int>(state.range(0)));
    std::vector<char> out(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QV_EncodeDataMap(map, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
    QV_ReleaseDataMap(map);
    QV_API_Cleanup();
}
BENCHMARK(BM_DataMapEncode)->Arg(0)->Arg(1);

void BM_DataMapParse(benchmark::State& state)
{
    DataMapHandle source = MakeMap(static_cast<int>(state.range(0)));
    std::string bytes = Encoding(source);
    QV_ReleaseDataMap(source);
    for (auto _ : state) {
        DataMapHandle map = QV_CreateDataMap();
        benchmark::DoNotOptimize(QV_ParseDataMap(map, bytes.data(), static_cast<int32_t>(bytes.size())));
        QV_ReleaseDataMap(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    QV_API_Cleanup();
}
BENCHMARK(BM_DataMapParse)->Arg(0)->Arg(1);

void BM_ReferenceMemcpy(benchmark::State& state)
{
    DataMapHandle source = MakeMap(static_cast<int>(state.range(0)));
    std::string bytes = Encoding(source);
    QV_ReleaseDataMap(source);
    std::vector<char> out(bytes.size());
    for (auto _ : state) {
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    QV_API_Cleanup();
}
BENCHMARK(BM_ReferenceMemcpy)->Arg(0)->Arg(1);

// The reference for parsing: the same pairs read from the same bytes into a std::map, the chunks
// of a long value joined.
void BM_ReferenceSortedMap(benchmark::State& state)
{
    DataMapHandle source = MakeMap(static_cast<int>(state.range(0)));
    std::string bytes = Encoding(source);
    QV_ReleaseDataMap(source);
    for (auto _ : state) {
        std::map<std::string, std::string> map;
        std::string_view previous;
        for (size_t at = 0; at < bytes.size();) {
            const size_t zero = bytes.find('\0', at);
            const size_t length = size_t(uint8_t(bytes[zero + 1])) << 8 | uint8_t(bytes[zero + 2]);
            const std::string_view key(bytes.data() + at, zero - at);
            const std::string_view value(bytes.data() + zero + 3, length);
            if (key == previous)
                std::prev(map.end())->second.append(value);
            else
                map.emplace_hint(map.end(), key, value);
            previous = key;
            at = zero + 3 + length;
        }
        benchmark::DoNotOptimize(map.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    QV_API_Cleanup();
}
BENCHMARK(BM_ReferenceSortedMap)->Arg(0)->Arg(1);

}

BENCHMARK_MAIN();
