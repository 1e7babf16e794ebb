// Remembers whether this holder keeps the phone in unattended power mode (radio and CPU on,
// screen off), so that every hold is released exactly once.
#pragma once

class UnattendedModeGuard {
public:
    UnattendedModeGuard() = default;
    ~UnattendedModeGuard() { Release(); }
    UnattendedModeGuard(const UnattendedModeGuard&) = delete;
    UnattendedModeGuard& operator=(const UnattendedModeGuard&) = delete;

    void Hold();
    void Release();
    bool Held() const { return m_held; }

private:
    bool m_held { false };
};
