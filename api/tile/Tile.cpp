#include <api/MapTiles.h>

#include <common/TimeOfDay.h>

#include <cstdlib>
#include <cstring>
#include <new>

Tile::Tile()
    : TileFields {}
{
    TimeOfDay now;
    lastRelease = GetTimeOfDay(now).seconds;
}

Tile::~Tile()
{
    Replace(nullptr, 0, nullptr, 0);
}

void Tile::AddRef()
{
    ++useCount;
}

void Tile::Release()
{
    if (useCount == 0)
        return;
    if (--useCount == 0) {
        TimeOfDay now;
        lastRelease = GetTimeOfDay(now).seconds;
    }
}

int32_t Tile::UseCount()
{
    return useCount;
}

int32_t Tile::LastUsed()
{
    return lastRelease;
}

int32_t Tile::Replace(const char* attribution, int32_t attributionLength, const uint8_t* bytes, int32_t imageLength)
{
    for (char*& line : lines) {
        delete[] line;
        line = nullptr;
    }
    lineCount = 0;
    // Each piece before a comma, and the rest after the last one; an empty text has none.
    for (int32_t start = 0; attributionLength > 0 && start <= attributionLength && lineCount < 10;) {
        const void* comma = std::memchr(attribution + start, ',', static_cast<size_t>(attributionLength - start));
        int32_t end = comma ? static_cast<int32_t>(static_cast<const char*>(comma) - attribution) : attributionLength;
        char* line = new (std::nothrow) char[static_cast<size_t>(end - start) + 1];
        if (!line)
            break;
        std::memcpy(line, attribution + start, static_cast<size_t>(end - start));
        line[end - start] = '\0';
        lines[lineCount++] = line;
        start = end + 1;
    }
    const int32_t previous = imageSize;
    std::free(image);
    image = nullptr;
    imageSize = 0;
    if (imageLength > 0) {
        image = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(imageLength)));
        if (image) {
            std::memcpy(image, bytes, static_cast<size_t>(imageLength));
            imageSize = imageLength;
        }
    }
    return previous;
}
