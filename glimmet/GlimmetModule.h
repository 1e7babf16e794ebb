// The instance handle of glimmet.dll in this process, and what the library tells of the phone.
#pragma once

#include <common/TextConversion.h>

#include <windows.h>

HINSTANCE GlimmetModule();
void SetGlimmetModule(HINSTANCE module);

enum class PlatformFamily { kNeither, kPocketPC, kSmartphone };
// From the platform type's first letter: "P" Pocket PC, "S" Smartphone.
PlatformFamily GetPlatformFamily();

// The program folder followed by "glimmet.dll".
WideString GetGlimmetModulePath();

// The program file, "ExecutablePath".
WideString GetExecutablePath();

// Brings the running program to the front, or starts it.
void ActivateOrStartProgram();
