#pragma once

#include "Variant.h"

// A setting: a variant whose text is also kept in the registry.
class Setting : public Variant {
public:
    using Variant::Variant;
    ~Setting() override;
};
