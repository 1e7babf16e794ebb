// The library's life, identifiers, the audio lock and the plug-in list.
#pragma once

#include <api/Types.h>

// The object a plug-in's PluginLoad returns; the layout crosses separately built modules:
// operations table, started flag, module handle (written by the host), then the plug-in's own
// deletion base (a second base class whose first operation is the deleting destructor).
class Plugin {
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual const char* Name() = 0;

    int32_t started { 0 };
    HMODULE module { nullptr };

protected:
    ~Plugin() = default;
};

// The entry points every plug-in library exports, looked up by name by the host.
typedef int32_t (*PluginLoadProc)(int32_t version, Plugin** plugin, void* reserved);
typedef int32_t (*PluginUnloadProc)();
inline constexpr int32_t kPluginInterfaceVersion = 5;

// () -> the next identifier: 32768 first in each process, then counting up by one, wrapping.
QV_API int32_t QV_GetLUID(void);
// () -> nothing; takes the shared audio lock (a counter).
QV_API void QV_AudioLock(void);
// () -> 1 and the lock taken when nobody holds it, else 0.
QV_API int32_t QV_AudioTryLock(void);
// () -> nothing; gives the audio lock back (no floor).
QV_API void QV_AudioUnlock(void);

// (plug-in) -> nothing; appends it to the list; the list never owns or removes it.
QV_API void QV_PluginAdd(Plugin* plugin);
// () -> nothing; starts every listed plug-in in order, whatever its started flag.
QV_API void QV_PluginStartAll(void);
// () -> nothing; stops every listed plug-in whose started flag is 1, in order.
QV_API void QV_PluginStopAll(void);

// () -> the number of ordinary subscribers of "user/changed"; forgets the signed-in user's
// profile, groups and unread messages, then raises that event.
QV_API int32_t QV_Cleanup_User(void);
// () -> nothing; prunes the unread lists.
QV_API void QV_PruneMessages(void);
// () -> nothing; destroys the library's state (a later call starts a fresh one).
QV_API void QV_API_Cleanup(void);
// () -> PostMessageW's result; posts WM_CLOSE to the window held by "core.window.hwnd".
QV_API BOOL QV_Exit(void);
// () -> 0 without the premium privilege, 1 with it, 2 with it and the extended one.
QV_API int32_t QV_GetPremiumState(void);
inline constexpr int32_t kPremiumStateExtended = 2;
