// Shared between the SHA-256 backends and their dispatch; not part of the
// engine's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hashing/Sha256.h"

namespace tamsel {

// Compresses blockCount consecutive 64-byte blocks into the state, with the
// context's backend.
void Sha256Transform(Sha256Context* context, const unsigned char* data, std::size_t blockCount);
// The compression function of a backend; the portable one for a backend
// that is not compiled in.
Sha256TransformFn Sha256TransformFor(Sha256Backend backend);

// The compression functions themselves, each in its own file; only the
// accelerated one's file is built with the instruction-set flags it needs.
void Sha256TransformPortable(std::uint32_t state[8], const unsigned char* data,
                             std::size_t blockCount);
#if defined(TAMSEL_HAVE_SHANI)
void Sha256TransformShaNi(std::uint32_t state[8], const unsigned char* data,
                          std::size_t blockCount);
bool Sha256CpuHasShaNi();
#endif

// The 64 round constants of FIPS 180-4, section 4.2.2; aligned so that the
// vector backend can load four at a time.
extern const std::uint32_t kSha256RoundConstants[64];

} // namespace tamsel
