// Owns one icon, loaded from a module's resources at a given size.
#pragma once

#include <windows.h>

#include <utility>

class IconHandle {
public:
    IconHandle() = default;
    // Takes over an icon made elsewhere; null holds nothing.
    explicit IconHandle(HICON icon) : m_icon(icon) { }
    ~IconHandle() { Destroy(); }
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
    IconHandle(IconHandle&& other) noexcept : m_icon(std::exchange(other.m_icon, nullptr)) { }
    IconHandle& operator=(IconHandle&& other) noexcept
    {
        Adopt(std::exchange(other.m_icon, nullptr));
        return *this;
    }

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
    explicit operator bool() const { return m_icon != nullptr; }
    // Gives the icon to the caller, who destroys it.
    HICON Release() { return std::exchange(m_icon, nullptr); }

private:
    HICON m_icon { nullptr };
};
