// Winsock 1 names the same interface.
#pragma once
#include <winsock2.h>
