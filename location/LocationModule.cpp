#include "LocationModule.h"

namespace {

HINSTANCE g_module = nullptr;

}

HINSTANCE LocationModule()
{
    return g_module;
}

void SetLocationModule(HINSTANCE module)
{
    g_module = module;
}
