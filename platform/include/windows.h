// The device's platform API. Each concern has its own header under win/.
#pragma once

#include <win/types.h>
#include <win/errors.h>
#include <win/kernel.h>
#include <win/registry.h>
#include <win/user.h>
#include <win/gdi.h>
#include <win/controls.h>
#include <win/media.h>
