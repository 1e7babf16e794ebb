// Owns a memory device context that its owner made with CreateCompatibleDC.
#pragma once

#include <windows.h>

class MemoryDC {
public:
    explicit MemoryDC(HDC dc) : m_dc(dc) { }
    ~MemoryDC() { if (m_dc) DeleteDC(m_dc); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;

    HDC Handle() const { return m_dc; }

private:
    HDC m_dc { nullptr };
};
