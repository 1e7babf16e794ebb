#include "gdi/IconGroup.h"

#include <cstdlib>

namespace platform::gdi {

namespace {

uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t u32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}

std::optional<IconGroup> IconGroup::parse(const uint8_t* data, size_t size, bool file_layout)
{
    if (!data || size < 6 || u16(data) != 0)
        return std::nullopt;
    uint16_t type = u16(data + 2);
    if (type != 1 && type != 2)
        return std::nullopt;
    size_t count = u16(data + 4);
    size_t entry_size = file_layout ? 16 : 14;
    if (count == 0 || (size - 6) / entry_size < count)
        return std::nullopt;
    IconGroup group;
    group.m_cursor = type == 2;
    group.m_entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + i * entry_size;
        Entry entry;
        entry.width = e[0] ? e[0] : 256;
        entry.height = e[1] ? e[1] : 256;
        entry.colour_count = e[2];
        entry.planes = u16(e + 4);
        entry.bit_count = u16(e + 6);
        entry.bytes = u32(e + 8);
        entry.id_or_offset = file_layout ? u32(e + 12) : u16(e + 12);
        group.m_entries.push_back(entry);
    }
    return group;
}

const IconGroup::Entry* IconGroup::best(int width, int height) const
{
    const Entry* chosen = nullptr;
    long chosen_score = 0;
    for (const Entry& e : m_entries) {
        int bits = e.bit_count ? e.bit_count : (e.colour_count ? 8 : 32);
        long distance = std::labs(static_cast<long>(e.width) - width) + std::labs(static_cast<long>(e.height) - height);
        // Scaling down looks better than scaling up: a smaller image counts a little farther away.
        bool smaller = e.width < width || e.height < height;
        long score = (distance * 2 + (smaller ? 1 : 0)) * 64 - bits;
        if (!chosen || score < chosen_score) {
            chosen = &e;
            chosen_score = score;
        }
    }
    return chosen;
}

}
