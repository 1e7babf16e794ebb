// The entry a child process of this test program runs.
#include "TestDevice.h"

TEST_DEVICE_CHILD_ENTRY()
