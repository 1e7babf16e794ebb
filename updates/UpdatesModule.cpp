#include "UpdatesModule.h"

namespace {

HINSTANCE g_module = nullptr;

}

HINSTANCE UpdatesModule()
{
    return g_module;
}

void SetUpdatesModule(HINSTANCE module)
{
    g_module = module;
}
