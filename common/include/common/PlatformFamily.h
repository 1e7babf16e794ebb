// Which kind of phone the program runs on: the touch phone or the keypad phone, whose shell,
// dialogs, icons and notifications differ.
#pragma once

enum class PlatformFamily { kNeither, kPocketPC, kSmartphone };

// From the platform type's first letter: "P" Pocket PC, "S" Smartphone.
PlatformFamily GetPlatformFamily();

inline bool IsPocketPC()
{
    return GetPlatformFamily() == PlatformFamily::kPocketPC;
}

// The keypad phone, whose dialogs are sized differently from the touch phone's.
inline bool IsSmartPhone()
{
    return GetPlatformFamily() == PlatformFamily::kSmartphone;
}
