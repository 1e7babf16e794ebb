// Arbitrary bytes through the data-map parser, as packets and profile values bring them: what
// parses must encode and parse back to the same encoding, and nested reads stay in bounds.
#include <api/Api.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Encode(DataMapHandle map)
{
    std::string out(static_cast<size_t>(QV_EncodeDataMap(map, nullptr)), '\0');
    QV_EncodeDataMap(map, out.data());
    return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    // An exact heap copy, so any read past the input is caught.
    std::vector<uint8_t> input(data, data + size);
    DataMapHandle map = QV_CreateDataMap();
    QV_ParseDataMap(map, input.empty() ? nullptr : input.data(), static_cast<int32_t>(input.size()));

    std::string first = Encode(map);
    DataMapHandle again = QV_CreateDataMap();
    if (!QV_ParseDataMap(again, first.data(), static_cast<int32_t>(first.size())) || Encode(again) != first)
        std::abort();

    // Values read as nested maps, two levels down, as the profile reader does. Each read parses
    // the whole value again, so each value is read once, under one of the inner names in turn.
    const char* key = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    std::vector<std::string> keys;
    for (int32_t more = QV_EnumDataMapBegin(map, &key, &value, &length); more && keys.size() < 16;
         more = QV_EnumDataMapNext(map, &key, &value, &length))
        keys.emplace_back(key);
    const char* const inners[] = { "loc", "name", "a", "state" };
    for (size_t i = 0; i < keys.size(); ++i) {
        std::string path = keys[i] + "." + inners[i % 4] + ".x";
        char* text = nullptr;
        int32_t textLength = 0;
        QV_GetNestedAttribute(map, path.c_str(), &text, &textLength);
        QV_FreeNestedAttribute(&text);
    }
    LocationData location;
    QV_GetLocationData(map, &location);
    QV_ReleaseDataMap(again);
    QV_ReleaseDataMap(map);
    return 0;
}
