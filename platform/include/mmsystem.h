// Wave audio and sound playback.
#pragma once
#include <windows.h>
