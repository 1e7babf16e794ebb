// Exports of the named-function registry.
#include <api/Functions.h>

#include "ApiState.h"

void QV_RegisterFunction(const char* name, NamedFunctionProc proc, void* context)
{
    ApiState::Get().functions.insert_or_assign(std::string(NameOrEmpty(name)), NamedFunction { proc, context });
}

void QV_UnregisterFunction(const char* name)
{
    auto& functions = ApiState::Get().functions;
    auto found = functions.find(std::string_view(NameOrEmpty(name)));
    if (found != functions.end())
        functions.erase(found);
}

int32_t QV_GetFunctionProcAddress(const char* name, NamedFunctionProc* proc, void** context)
{
    auto& functions = ApiState::Get().functions;
    auto found = functions.find(std::string_view(NameOrEmpty(name)));
    if (found == functions.end())
        return 0;
    if (proc)
        *proc = found->second.proc;
    if (context)
        *context = found->second.context;
    return 1;
}

intptr_t QV_CallFunction(const char* name, void* parameter)
{
    auto& functions = ApiState::Get().functions;
    auto found = functions.find(std::string_view(NameOrEmpty(name)));
    if (found == functions.end() || !found->second.proc)
        return 0;
    // A copy: the procedure may unregister itself or register others while it runs.
    NamedFunction function = found->second;
    return function.proc(function.context, parameter);
}
