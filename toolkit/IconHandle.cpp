#include "toolkit/IconHandle.h"

#include <utility>

void IconHandle::Load(HINSTANCE module, UINT resource, int size)
{
    Load(module, MAKEINTRESOURCEW(resource), size);
}

void IconHandle::Load(HINSTANCE module, LPCWSTR resource, int size)
{
    Destroy();
    m_icon = static_cast<HICON>(LoadImageW(module, resource, IMAGE_ICON, size, size, 0));
}

void IconHandle::Destroy()
{
    if (HICON icon = std::exchange(m_icon, nullptr))
        DestroyIcon(icon);
}
