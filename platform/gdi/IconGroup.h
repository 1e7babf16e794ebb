// The icon-group directory (the platform's RT_GROUP_ICON layout, and the .ico file header that
// shares it) and the choice of the image that best fits a requested size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gdi {

class IconGroup {
public:
    struct Entry {
        int width { 0 }; // 0 in the directory means 256
        int height { 0 };
        int colour_count { 0 };
        int planes { 0 };
        int bit_count { 0 };
        uint32_t bytes { 0 };
        // A resource directory names the image by id; a file gives its offset.
        uint32_t id_or_offset { 0 };
    };

    // A 6-byte header {0, type 1 (icon) or 2 (cursor), count} and 14-byte entries (16 in a file).
    static std::optional<IconGroup> parse(const uint8_t* data, size_t size, bool file_layout = false);

    const std::vector<Entry>& entries() const { return m_entries; }
    bool is_cursor() const { return m_cursor; }
    // The entry closest to width x height (larger preferred to smaller), then the deepest colour.
    const Entry* best(int width, int height) const;

private:
    std::vector<Entry> m_entries;
    bool m_cursor { false };
};

}
