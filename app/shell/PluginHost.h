// Finds, loads and lists the plug-in libraries of the program's folder.
#pragma once

#include <common/TextConversion.h>

class Plugin;

// The program's folder as a device path ending in a backslash.
WideString ProgramFolder();

// Loads a library and asks it for its plug-in object. A library that is not a plug-in (no
// PluginLoad, or it refuses this interface version) is freed again and null returned; otherwise
// the plug-in carries the library's module handle.
Plugin* LoadPluginLibrary(const WideString& name);

// Every "*.dll" of the program's folder that is a plug-in goes into the api library's plug-in list, in the
// order the file search returns them; the libraries stay loaded until the process ends.
// Returns how many were added.
int AddPluginsOfProgramFolder();
