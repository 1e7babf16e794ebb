// 1,000 phrase lookups in a language file of 1,000 phrases, beside the same lookups in an
// unordered_map of the same keys.
#include "OwnDeviceRoot.h"

#include <common/LanguageFile.h>

#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kPhrases = 1000;
constexpr const char* kPath = "\\0409.lang";

// Keys shaped as the program's phrase keys, each asked for once per round, in an order unlike
// the file's.
std::vector<std::string> Keys()
{
    std::vector<std::string> keys;
    for (int i = 0; i < kPhrases; ++i)
        keys.push_back("contactlist.menu.item-" + std::to_string(i));
    return keys;
}

std::vector<const char*> AskedFor(const std::vector<std::string>& keys)
{
    std::vector<const char*> asked;
    for (int i = 0; i < kPhrases; ++i)
        asked.push_back(keys[(i * 7919) % kPhrases].c_str());
    return asked;
}

bool WriteLanguageFile(const std::vector<std::string>& keys)
{
    std::string bytes;
    for (const auto& key : keys) {
        bytes += key;
        bytes.push_back('\0');
        bytes += "Translated text of " + key;
        bytes.push_back('\0');
    }
    HANDLE file = CreateFileW(u"\\0409.lang", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
    CloseHandle(file);
    return ok;
}

void BM_LanguageFileLookup(benchmark::State& state)
{
    const auto keys = Keys();
    const auto asked = AskedFor(keys);
    if (!WriteLanguageFile(keys)) {
        state.SkipWithError("cannot write the language file");
        return;
    }
    LanguageFile file(kPath, 0x0409);
    if (file.Count() != kPhrases) {
        state.SkipWithError("the language file reads short");
        return;
    }
    for (auto _ : state) {
        for (const char* key : asked)
            benchmark::DoNotOptimize(file.Lookup(key));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPhrases);
}
BENCHMARK(BM_LanguageFileLookup);

void BM_UnorderedMapReference(benchmark::State& state)
{
    const auto keys = Keys();
    const auto asked = AskedFor(keys);
    std::vector<std::string> values;
    for (const auto& key : keys)
        values.push_back("Translated text of " + key);
    std::unordered_map<std::string_view, const char*> map;
    for (int i = 0; i < kPhrases; ++i)
        map.emplace(keys[i], values[i].c_str());
    for (auto _ : state) {
        for (const char* key : asked) {
            auto found = map.find(key);
            benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPhrases);
}
BENCHMARK(BM_UnorderedMapReference);

}

int main(int argc, char** argv)
{
    const bool failed = false;
    return RunBenchmarksOnOwnDeviceRoot(argc, argv, failed);
}
