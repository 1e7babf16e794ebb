// The phone's power and memory events as the simulator gives them ("power" and "memory" keys):
// suspend and resume, boot (the start-up folder's shortcuts run), power off (WM_ENDSESSION to
// this process's top-level windows, then its end) and low memory (WM_HIBERNATE). Each is
// recorded under "system", stamped by the device clock.
#pragma once

#include <string>

namespace platform {

// Acts on a device setting just given; other keys are left alone.
void ApplySystemEvent(const std::string& key, const std::string& value);

// A due wake-up while the device sleeps: it resumes to run it.
void WakeForNotification(const std::u16string& event_name);

}
