#pragma once

#include <windows.h>

#include <cstdint>

// A whole file mapped read-only, so callers walk its bytes in place. A file that cannot be
// opened or mapped (an empty one included) reads as empty.
class MappedFile {
public:
    explicit MappedFile(const WCHAR* path);
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    const uint8_t* View() const { return m_view; }
    uint32_t Size() const { return m_size; }

private:
    const uint8_t* m_view { nullptr };
    uint32_t m_size { 0 };
    HANDLE m_file { INVALID_HANDLE_VALUE };
    HANDLE m_mapping { nullptr };
};
