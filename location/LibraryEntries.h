// A driver library loaded at run time with the entry points a provider takes from it: all of them
// or none, so a provider never calls into a half-resolved library.
#pragma once

#include <windows.h>

template <class Proc>
struct LibraryEntry {
    Proc& proc;
    const WCHAR* name;
};

// Lets the library go and forgets the entry points taken from it.
template <class... Procs>
void UnloadEntries(HMODULE& library, Procs&... procs)
{
    if (library)
        FreeLibrary(library);
    library = nullptr;
    ((procs = nullptr), ...);
}

// Loads the library and resolves every entry; false, with nothing kept, when the library or any
// entry is missing.
template <class... Procs>
bool LoadEntries(HMODULE& library, const WCHAR* name, LibraryEntry<Procs>... entries)
{
    library = LoadLibraryW(name);
    if (!library)
        return false;
    ((entries.proc = reinterpret_cast<Procs>(GetProcAddressW(library, entries.name))), ...);
    if ((entries.proc && ...))
        return true;
    UnloadEntries(library, entries.proc...);
    return false;
}
