// The light grey look the program starts with.
#pragma once

#include "toolkit/Theme.h"

class ClassicTheme : public Theme {
public:
    ClassicTheme();

    char* Name(char* buffer, size_t size) override;};
