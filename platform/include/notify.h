// User notifications at a time.
#pragma once
#include <windows.h>
