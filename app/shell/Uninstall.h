// Removing the program's traces from the phone: its data folders, start-up shortcut and settings,
// after the home-screen plug-in took back its registration.
#pragma once

#include <common/TextConversion.h>

// Deletes the files of a folder (its path ends in a backslash), then the folder; failures are
// ignored.
void DeleteFolderFiles(const WideString& folder);

void RunUninstall();
