#include <net/UnattendedModeGuard.h>

#include <windows.h>
#include <pm.h>

void UnattendedModeGuard::Hold()
{
    if (m_held)
        return;
    PowerPolicyNotify(PPN_UNATTENDEDMODE, 1);
    m_held = true;
}

void UnattendedModeGuard::Release()
{
    if (!m_held)
        return;
    PowerPolicyNotify(PPN_UNATTENDEDMODE, 0);
    m_held = false;
}
