#pragma once

#include "Variant.h"

#include <string>

// A setting: a variant whose text is also kept in the registry, one REG_SZ value per name.
class Setting : public Variant {
public:
    using Variant::Variant;
    ~Setting() override;

    // Replaces the text with the registry's value when there is one (the default stays otherwise).
    void LoadFromRegistry();
    // Writes the text through to the registry; an empty text deletes the value.
    void Save() const;

    // The value of a name under a key, read at its real size; false when missing or not text.
    static bool ReadRegistryText(HKEY root, const WCHAR* key, const WCHAR* name, std::u16string& text);
};
