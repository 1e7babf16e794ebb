// Platform functions other parts of the layer are still bringing in (module resources, icon
// drawing). References to them are weak until they exist; callers check Available() first.
#pragma once

#include <windows.h>

#pragma weak FindResourceW
#pragma weak LoadResource
#pragma weak LockResource
#pragma weak SizeofResource
#pragma weak LoadStringW
#pragma weak DrawIconEx

namespace platform::controls {

template<typename Function>
bool Available(Function* function)
{
    Function* volatile address = function;
    return address != nullptr;
}

}
