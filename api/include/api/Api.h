// Every export of the api library, family by family.
#pragma once

#include <api/Types.h>
#include <api/Library.h>
#include <api/Events.h>
#include <api/Functions.h>
#include <api/Crypto.h>
#include <api/Countries.h>
#include <api/Icons.h>
