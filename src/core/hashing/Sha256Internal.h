// Shared between the SHA-256 backends; not part of the engine's interface.
#pragma once

#include <cstdint>

namespace tamsel {

// The 64 round constants of FIPS 180-4, section 4.2.2; aligned so that the
// vector backend can load four at a time.
extern const std::uint32_t kSha256RoundConstants[64];

} // namespace tamsel
