// Puts the home-screen plug-in into the user's current Smartphone home-screen scheme, or takes it
// out: the scheme read is never changed; a copy with the change is written under one of two names
// (alternating, so the file read is never the file written) and selected.
#pragma once

#include <string>

class HomeSchemeInstaller {
public:
    // True when the current scheme holds the plug-in's element.
    static bool IsInstalled();
    // Adds (install) or removes the plug-in; a scheme it cannot change is left selected.
    static void Apply(bool install);

    // The plug-in's element, byte for byte as it is searched and inserted.
    static const std::string& SchemeElement();

private:
    // The current scheme's text and the path it was read from; false when neither the scheme
    // nor the fail-safe one can be read.
    static bool ReadScheme(std::string& text, std::u16string& path);
    static void WriteAndSelect(const std::string& text, const std::u16string& readPath);
};
