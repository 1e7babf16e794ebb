// The program's folder, where its language files, plug-ins and downloaded updates lie.
#pragma once

#include <common/TextConversion.h>

// The folder part, up to and including the last backslash, of the setting "ExecutablePath"
// (at most 260 bytes), whose default is the running program's own path; empty when it holds no
// backslash.
WideString GetProgramFolder();
