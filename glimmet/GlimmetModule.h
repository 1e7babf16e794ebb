// The instance handle of glimmet.dll in this process, and what the library tells of the phone.
#pragma once

#include <common/PlatformFamily.h>
#include <common/TextConversion.h>

#include <windows.h>

HINSTANCE GlimmetModule();
void SetGlimmetModule(HINSTANCE module);

// The program folder followed by "glimmet.dll".
WideString GetGlimmetModulePath();

// The program file, "ExecutablePath".
WideString GetExecutablePath();

// Brings the running program to the front, or starts it.
void ActivateOrStartProgram();
