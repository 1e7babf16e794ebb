// Events, mutexes and semaphores, and the process's table of named objects.
#pragma once

#include "kernel/KernelObject.h"

#include <string>

namespace platform {

class Event : public Waitable {
public:
    Event(bool manual_reset, bool signalled) : m_manual_reset(manual_reset), m_signalled(signalled) { }
    bool IsSignalled(DWORD) const override { return m_signalled; }
    void Acquire(DWORD) override
    {
        if (!m_manual_reset)
            m_signalled = false;
    }
    // Under WaitLock().
    void Set() { m_signalled = true; }
    void Reset() { m_signalled = false; }
    bool manual_reset() const { return m_manual_reset; }

private:
    bool m_manual_reset { false };
    bool m_signalled { false };
};

// Sets the event named `name` in this process, if there is one (the notification agent).
bool SetNamedEvent(const std::u16string& name);

}
