#include "toolkit/BufferedPaint.h"

namespace {

HBITMAP ClientBitmap(HWND window, HDC paint, RECT& client, OffscreenBitmap& bitmap)
{
    GetClientRect(window, &client);
    return bitmap.For(paint, client.right - client.left, client.bottom - client.top);
}

}

HBITMAP OffscreenBitmap::For(HDC compatibleWith, int width, int height)
{
    if (!m_bitmap || width != m_width || height != m_height) {
        m_bitmap.Reset(CreateCompatibleBitmap(compatibleWith, width, height));
        m_width = width;
        m_height = height;
    }
    return m_bitmap.Bitmap();
}

BufferedPaint::BufferedPaint(HWND window, OffscreenBitmap* kept)
    : m_window(window)
    , m_bitmap(ClientBitmap(window, BeginPaint(window, &m_paint), m_client, kept ? *kept : m_own))
    , m_memory(m_paint.hdc, m_bitmap)
{
}

BufferedPaint::~BufferedPaint()
{
    if (m_memory.Handle() && m_bitmap)
        BitBlt(m_paint.hdc, 0, 0, m_client.right - m_client.left, m_client.bottom - m_client.top, m_memory.Handle(),
               0, 0, SRCCOPY);
    EndPaint(m_window, &m_paint);
}
