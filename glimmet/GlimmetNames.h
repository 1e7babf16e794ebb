// The names glimmet.dll shares with the program and the phone's shell.
#pragma once

#include <api/Names.h>

#include <objbase.h>

// The home screen reloads its items when told of this change.
inline constexpr WPARAM kHomeSettingsChange = 0xF2;
// Set by the phone's shell once it is up.
inline constexpr const char16_t* kShellReadyEvent = u"SYSTEM/ShellAPIReady";

// The home-screen plug-in's class, kGlimmetClassText.
DEFINE_GUID(CLSID_GlimmetHomePlugin, 0xB9B490F7, 0x3B5B, 0x4D52, 0x9E, 0x7A, 0x50, 0x7B, 0xCF, 0xED, 0x5A, 0x52);
