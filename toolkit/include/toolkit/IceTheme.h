// Cool blues on white.
#pragma once

#include "toolkit/Theme.h"

class IceTheme : public Theme {
public:
    IceTheme();

    char* Name(char* buffer, size_t size) override;};
