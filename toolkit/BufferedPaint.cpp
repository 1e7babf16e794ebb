#include "toolkit/BufferedPaint.h"

namespace {

HBITMAP ClientBitmap(HWND window, HDC paint, RECT& client)
{
    GetClientRect(window, &client);
    return CreateCompatibleBitmap(paint, client.right - client.left, client.bottom - client.top);
}

}

BufferedPaint::BufferedPaint(HWND window)
    : m_window(window)
    , m_bitmap(ClientBitmap(window, BeginPaint(window, &m_paint), m_client))
    , m_memory(m_paint.hdc, m_bitmap.Bitmap())
{
}

BufferedPaint::~BufferedPaint()
{
    if (m_memory.Handle() && m_bitmap)
        BitBlt(m_paint.hdc, 0, 0, m_client.right - m_client.left, m_client.bottom - m_client.top, m_memory.Handle(),
               0, 0, SRCCOPY);
    EndPaint(m_window, &m_paint);
}
