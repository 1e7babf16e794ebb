// The component object model.
#pragma once

#include <windows.h>
#include <win/com.h>
