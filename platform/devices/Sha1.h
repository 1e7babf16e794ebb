// SHA-1, for the device identifier derived per application.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

std::array<uint8_t, 20> Sha1(const std::vector<uint8_t>& message);

}
