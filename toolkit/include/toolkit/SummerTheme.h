// Fresh greens and warm yellows on white.
#pragma once

#include "toolkit/Theme.h"

class SummerTheme : public Theme {
public:
    SummerTheme();

    char* Name(char* buffer, size_t size) override;};
