// The shortcut in the system's Startup folder that starts the program, hidden, with the phone.
#pragma once

#include <common/TextConversion.h>

WideString GetStartupShortcutPath(const WideString& name);
// Both report success whatever the platform answered: the settings page looks for the file.
bool CreateStartupShortcut(const WideString& name);
bool DeleteStartupShortcut(const WideString& name);
