// The TCP/IP additions to Winsock 2 that the system uses live in winsock2.h.
#pragma once
#include <winsock2.h>
