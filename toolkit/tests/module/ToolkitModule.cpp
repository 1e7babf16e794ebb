// A module that carries its own copy of the toolkit and tells which window class it registered.
#include <toolkit/ControlWindowClass.h>

extern "C" __attribute__((visibility("default"))) LPCWSTR ToolkitModuleClassName()
{
    return GetControlWindowClass().Name();
}
