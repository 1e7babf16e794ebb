// Selects a pen, brush, font or bitmap into a DC for one drawing call and puts the previous one
// back, so the caller's object can be deleted afterwards. A null object selects nothing.
#pragma once

#include <windows.h>

class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object)
        : m_dc(dc)
        , m_previous(object ? SelectObject(dc, object) : nullptr)
    {
    }
    ~SelectedObject()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc { nullptr };
    HGDIOBJ m_previous { nullptr };
};
