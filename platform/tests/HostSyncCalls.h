// The host's fsync and msync as the platform calls them, recorded and failed on request, so tests
// can see what a flush asked for and what the layer does when the disk refuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_sync {

enum class Failing { Nothing, Files, Folders };

struct Range {
    uintptr_t address;
    size_t length;
    bool operator==(const Range&) const = default;
};

// While alive: fsync on the chosen kind of descriptor fails with EIO, and msync ranges are kept.
class Scope {
public:
    explicit Scope(Failing failing = Failing::Nothing);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    std::vector<Range> flushed() const;
};

}
