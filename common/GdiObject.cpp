#include "common/GdiObject.h"

#include "common/BitmapDC.h"

GdiObject& GdiObject::operator=(GdiObject&& source) noexcept
{
    if (this != &source)
        Reset(std::exchange(source.m_object, nullptr));
    return *this;
}

GdiObject::~GdiObject()
{
    Release();
}

void GdiObject::Release()
{
    if (m_object)
        DeleteObject(std::exchange(m_object, nullptr));
}

void GdiObject::Reset(HGDIOBJ object)
{
    Release();
    m_object = object;
}

void GdiObject::CreatePen(COLORREF colour, int width)
{
    Reset(::CreatePen(PS_SOLID, width, colour));
}

void GdiObject::CreateBrush(COLORREF colour)
{
    Reset(::CreateSolidBrush(colour));
}

void GdiObject::CreateCompatibleBitmap(const BitmapDC& dc, int width, int height)
{
    Reset(::CreateCompatibleBitmap(dc.Handle(), width, height));
}
