// Events, mutexes and semaphores, and the process's table of named objects.
#pragma once

#include "kernel/KernelObject.h"

#include <functional>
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

// A name shared by the processes of the device root. Each process that holds the named object
// keeps a shared lock on the name's file in the run-time folder, so the object ends with its last
// holder, even one that was killed.
struct DeviceName {
    int fd { -1 };
    std::string path;
};
// Joins the name of `kind`; `existed` tells whether another process holds it. When none does,
// `first` (if given) makes the object afresh in the file and may refuse it (fd -1 then).
DeviceName JoinDeviceName(const char* kind, const std::u16string& name, bool& existed,
                          const std::function<bool(int fd)>& first = {});
// Ends this process's share; the file goes when no other process holds the name.
void LeaveDeviceName(DeviceName& name);

// Sets the event named `name` in this process, if there is one (the notification agent).
bool SetNamedEvent(const std::u16string& name);

}
