// The device's platform API. Each concern has its own header under win/.
#pragma once

#include <win/types.h>
#include <win/errors.h>
#include <win/kernel.h>
#if __has_include(<win/registry.h>)
#include <win/registry.h>
#endif
#if __has_include(<win/user.h>)
#include <win/user.h>
#endif
#if __has_include(<win/gdi.h>)
#include <win/gdi.h>
#endif
#if __has_include(<win/controls.h>)
#include <win/controls.h>
#endif
