#include "display/HeadlessBackend.h"

#include "display/PngWriter.h"

#include <cstdio>

namespace platform::display {

void HeadlessBackend::present(const gdi::Surface& framebuffer, const RECT&)
{
    m_framebuffer = &framebuffer;
    m_pending = true;
    pump();
}

void HeadlessBackend::pump()
{
    if (!m_pending || !m_framebuffer)
        return;
    auto now = Clock::now();
    if (now - m_last_write < std::chrono::milliseconds(500))
        return;
    // Written beside and renamed, so a reader never sees half a file.
    std::string temporary = m_path + ".part";
    if (PngWriter::write(temporary.c_str(), *m_framebuffer))
        std::rename(temporary.c_str(), m_path.c_str());
    m_last_write = now;
    m_pending = false;
}

}
