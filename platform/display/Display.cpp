#include "display/Display.h"

#include "display/HeadlessBackend.h"
#include "display/PngWriter.h"
#include "display/Screen.h"
#include "display/SdlBackend.h"
#include "user/MessageQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::display {

Display& Display::instance()
{
    static auto* display = new Display;
    return *display;
}

void Display::use_backend(std::unique_ptr<DisplayBackend> backend)
{
    std::unique_ptr<DisplayBackend> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::move(m_backend);
        m_backend = std::move(backend);
        m_backend_thread = user::MessageQueue::current_thread_id();
        m_configured = true;
        const auto& surface = ScreenSurface();
        m_damage = RECT { 0, 0, surface.width, surface.height };
        m_damaged = m_backend != nullptr;
    }
}

void Display::use_configured_backend()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_configured)
            return;
        m_configured = true;
    }
    const char* choice = std::getenv("DEVICE_DISPLAY");
    if (choice && std::strcmp(choice, "sdl") == 0) {
        if (auto backend = SdlBackend::open()) {
            use_backend(std::move(backend));
            return;
        }
    }
    const char* screenshot = std::getenv("DEVICE_SCREENSHOT");
    if (screenshot && *screenshot)
        use_backend(std::make_unique<HeadlessBackend>(screenshot));
}

bool Display::has_backend() const
{
    std::lock_guard lock(m_mutex);
    return m_backend != nullptr;
}

void Display::damage(const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    std::lock_guard lock(m_mutex);
    if (!m_damaged) {
        m_damage = r;
        m_damaged = true;
        return;
    }
    m_damage.left = std::min(m_damage.left, r.left);
    m_damage.top = std::min(m_damage.top, r.top);
    m_damage.right = std::max(m_damage.right, r.right);
    m_damage.bottom = std::max(m_damage.bottom, r.bottom);
}

int Display::serve(DWORD thread_id)
{
    DisplayBackend* backend;
    RECT damage {};
    bool damaged;
    {
        std::lock_guard lock(m_mutex);
        if (!m_backend || thread_id != m_backend_thread)
            return -1;
        backend = m_backend.get();
        damaged = m_damaged;
        damage = m_damage;
        m_damaged = false;
    }
    if (damaged)
        backend->present(ScreenSurface(), damage);
    backend->pump();
    return backend->poll_interval();
}

bool Display::save_png(const char* path) const
{
    return PngWriter::write(path, ScreenSurface());
}

}
