#include "ModuleInstance.h"

namespace {

HINSTANCE g_module = nullptr;

}

HINSTANCE ConnectionModule()
{
    return g_module;
}

void SetConnectionModule(HINSTANCE module)
{
    g_module = module;
}
