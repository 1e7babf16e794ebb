#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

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
    // False when the file could not be opened, or holds bytes that could not be mapped.
    bool IsWhole() const { return m_whole; }

private:
    const uint8_t* m_view { nullptr };
    uint32_t m_size { 0 };
    bool m_whole { false };
    HANDLE m_file { INVALID_HANDLE_VALUE };
    HANDLE m_mapping { nullptr };
};

// The file's bytes into `out`; false, and `out` untouched, when it cannot be opened or read. An
// empty file reads as empty and true.
bool ReadWholeFile(const WCHAR* path, std::string& out);
