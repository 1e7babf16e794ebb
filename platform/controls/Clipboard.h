// The process's clipboard: one opener at a time, one handle per format.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>

namespace platform::controls {

class Clipboard {
public:
    static Clipboard& instance();
    ~Clipboard();

    bool open(HWND owner);
    bool close();
    bool empty();
    HANDLE get(UINT format);
    HANDLE set(UINT format, HANDLE data);
    bool available(UINT format);
    int count();
    HWND owner();

private:
    static void Free(UINT format, HANDLE data);

    std::recursive_mutex m_mutex;
    bool m_open { false };
    DWORD m_open_thread { 0 };
    HWND m_opener { nullptr };
    HWND m_owner { nullptr };
    std::map<UINT, HANDLE> m_data;
};

}
