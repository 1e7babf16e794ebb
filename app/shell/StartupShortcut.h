// The shortcut in the system's Startup folder that starts the program, hidden, with the phone.
#pragma once

#include <common/TextConversion.h>

WideString GetStartupShortcutPath(const WideString& name);
// False when the shortcut could not be written, so the user hears that the option did not stick.
bool CreateStartupShortcut(const WideString& name);
// Always true: a shortcut that is not there is what was asked for.
bool DeleteStartupShortcut(const WideString& name);
