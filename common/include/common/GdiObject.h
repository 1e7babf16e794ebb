// Owns one GDI object (pen, brush or bitmap) and deletes it when it goes out of scope.
#pragma once

#include <windows.h>

#include <utility>

class BitmapDC;

class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(HGDIOBJ object) : m_object(object) { }
    GdiObject(GdiObject&& source) noexcept : m_object(std::exchange(source.m_object, nullptr)) { }
    GdiObject& operator=(GdiObject&& source) noexcept;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject();

    void Release();
    void CreatePen(COLORREF colour, int width);
    void CreateBrush(COLORREF colour);
    // Needs an empty holder: the new bitmap is compatible with the guard's DC (double buffering).
    void CreateCompatibleBitmap(const BitmapDC& dc, int width, int height);
    void Reset(HGDIOBJ object);

    HGDIOBJ Get() const { return m_object; }
    HBITMAP Bitmap() const { return static_cast<HBITMAP>(m_object); }
    HPEN Pen() const { return static_cast<HPEN>(m_object); }
    HBRUSH Brush() const { return static_cast<HBRUSH>(m_object); }
    explicit operator bool() const { return m_object != nullptr; }

private:
    HGDIOBJ m_object { nullptr };
};
