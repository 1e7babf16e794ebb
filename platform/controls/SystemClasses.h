// Registers the native control classes when the platform library loads, so every module
// finds "EDIT", "CAPEDIT", "STATIC", "BUTTON", "COMBOBOX", "SIPPREF" and "DISPLAYCLASS" by name.
#pragma once

namespace platform::controls {

void RegisterSystemClasses();

}
