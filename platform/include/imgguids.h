// The imaging GUIDs, declared with the imaging interfaces.
#pragma once

#include <imaging.h>
