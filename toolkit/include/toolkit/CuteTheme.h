// Pinks and purples on white.
#pragma once

#include "toolkit/Theme.h"

class CuteTheme : public Theme {
public:
    CuteTheme();

    char* Name(char* buffer, size_t size) override;};
