// Owns one icon, loaded from a module's resources at a given size.
#pragma once

#include <windows.h>

class IconHandle {
public:
    IconHandle() = default;
    ~IconHandle() { Destroy(); }
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;

    // Drops the icon held, then loads the resource at size x size; null when it cannot.
    void Load(HINSTANCE module, UINT resource, int size);
    // Drops the icon held and takes over one made elsewhere.
    void Adopt(HICON icon)
    {
        Destroy();
        m_icon = icon;
    }
    // The same for a resource given by name or, as MAKEINTRESOURCE, by number.
    void Load(HINSTANCE module, LPCWSTR resource, int size);
    void Destroy();
    HICON Get() const { return m_icon; }

private:
    HICON m_icon { nullptr };
};
