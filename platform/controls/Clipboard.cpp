#include "controls/Clipboard.h"

namespace platform::controls {

Clipboard& Clipboard::instance()
{
    static Clipboard clipboard;
    return clipboard;
}

Clipboard::~Clipboard()
{
    // Text blocks go with the process; bitmaps belong to GDI's tables, which may be gone.
    for (auto& [format, data] : m_data) {
        if (format != CF_BITMAP)
            LocalFree(data);
    }
}

void Clipboard::Free(UINT format, HANDLE data)
{
    if (!data)
        return;
    if (format == CF_BITMAP)
        DeleteObject(data);
    else
        LocalFree(data);
}

bool Clipboard::open(HWND owner)
{
    std::lock_guard lock(m_mutex);
    if (m_open && m_open_thread != GetCurrentThreadId())
        return false;
    if (m_open)
        return false;
    m_open = true;
    m_open_thread = GetCurrentThreadId();
    m_opener = owner;
    return true;
}

bool Clipboard::close()
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_open_thread != GetCurrentThreadId())
        return false;
    m_open = false;
    m_opener = nullptr;
    return true;
}

bool Clipboard::empty()
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_open_thread != GetCurrentThreadId())
        return false;
    for (auto& [format, data] : m_data)
        Free(format, data);
    m_data.clear();
    m_owner = m_opener;
    return true;
}

HANDLE Clipboard::get(UINT format)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_open_thread != GetCurrentThreadId())
        return nullptr;
    auto it = m_data.find(format);
    return it == m_data.end() ? nullptr : it->second;
}

HANDLE Clipboard::set(UINT format, HANDLE data)
{
    std::lock_guard lock(m_mutex);
    if (!m_open || m_open_thread != GetCurrentThreadId() || !data)
        return nullptr;
    auto it = m_data.find(format);
    if (it != m_data.end() && it->second != data)
        Free(format, it->second);
    m_data[format] = data;
    return data;
}

bool Clipboard::available(UINT format)
{
    std::lock_guard lock(m_mutex);
    return m_data.count(format) != 0;
}

int Clipboard::count()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_data.size());
}

HWND Clipboard::owner()
{
    std::lock_guard lock(m_mutex);
    return m_owner;
}

}

using platform::controls::Clipboard;

BOOL OpenClipboard(HWND owner)
{
    return Clipboard::instance().open(owner);
}

BOOL CloseClipboard(void)
{
    return Clipboard::instance().close();
}

BOOL EmptyClipboard(void)
{
    return Clipboard::instance().empty();
}

HANDLE GetClipboardData(UINT format)
{
    return Clipboard::instance().get(format);
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    return Clipboard::instance().set(format, data);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    return Clipboard::instance().available(format);
}

int CountClipboardFormats(void)
{
    return Clipboard::instance().count();
}

HWND GetClipboardOwner(void)
{
    return Clipboard::instance().owner();
}
