// Icons out of a resource directory read from a module file (ExtractIconExW), by the same reader
// LoadImage uses for loaded modules.
#pragma once

#include "kernel/ResourceDirectory.h"

namespace platform::gdi {

// The image of the icon group `group` that best fits width x height, scaled to it; null when the
// group or its image is damaged or missing.
HICON IconFromResourceDirectory(const ResourceDirectory& directory, const ResourceDirectory::Entry& group, int width,
                                int height);

}
