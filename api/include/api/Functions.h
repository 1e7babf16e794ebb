// Named functions: a procedure one module registers under a name and any module calls by that
// name with one parameter, without linking to the registrant.
#pragma once

#include <api/Types.h>

// (name, procedure, context) -> nothing; replaces any earlier registration of the name.
QV_API void QV_RegisterFunction(const char* name, NamedFunctionProc proc, void* context);
// (name) -> nothing; an unknown name is ignored.
QV_API void QV_UnregisterFunction(const char* name);
// (name, out procedure or null, out context or null) -> 1 and the outs written when registered,
// else 0 with the outs untouched.
QV_API int32_t QV_GetFunctionProcAddress(const char* name, NamedFunctionProc* proc, void** context);
// (name, parameter) -> the procedure's result; 0 without calling anything when not registered.
QV_API intptr_t QV_CallFunction(const char* name, void* parameter);
