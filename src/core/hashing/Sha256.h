// Tamsel's own SHA-256 engine (FIPS 180-4). A context is owned by its caller and
// used by one thread at a time; the engine allocates nothing. The compression
// function has a portable form and, where the processor has them, one built on
// the x86 SHA extensions, chosen once at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamsel {

using Sha256TransformFn = void (*)(std::uint32_t state[8], const unsigned char* data,
                                   std::size_t blockCount);

struct Sha256Context {
    std::uint32_t state[8];
    std::uint32_t bitCountLow;
    std::uint32_t bitCountHigh;
    std::uint32_t block[16]; // used as 64 bytes, in the order they came
    std::uint32_t blockFill;
    std::uint32_t digestLength;
    Sha256TransformFn transform; // the backend of this context
};

inline constexpr std::size_t kSha256DigestBytes = 32;

enum class Sha256Backend { Portable, ShaNi };

// A context on the backend chosen at run time, or on the given one (which
// must be available: see Sha256AvailableBackends).
void Sha256Init(Sha256Context* context);
void Sha256Init(Sha256Context* context, Sha256Backend backend);
int Sha256Update(Sha256Context* context, const void* data, std::uint32_t length);
int Sha256Final(unsigned char* digest, Sha256Context* context);
// Compresses blockCount consecutive 64-byte blocks into the state, with the
// context's backend.
void Sha256Transform(Sha256Context* context, const unsigned char* data, std::size_t blockCount);

// The backend that new contexts use: the fastest this processor runs, unless
// the environment variable TAMSEL_SHA256_BACKEND names another ("portable" or
// "sha-ni"), so that a whole test suite can be run again on each. Decided on
// first use.
Sha256Backend Sha256ActiveBackend();
// Every backend that is compiled in and that this processor can run.
std::vector<Sha256Backend> Sha256AvailableBackends();
// Makes new contexts use the given backend; false when it is not available.
// For benchmarks: not to be called while another thread begins a digest.
bool Sha256SelectBackend(Sha256Backend backend);
// The compression function of a backend; the portable one for a backend
// that is not compiled in.
Sha256TransformFn Sha256TransformFor(Sha256Backend backend);
const char* Sha256BackendName(Sha256Backend backend);

// The compression functions themselves.
void Sha256TransformPortable(std::uint32_t state[8], const unsigned char* data,
                             std::size_t blockCount);
#if defined(TAMSEL_HAVE_SHANI)
void Sha256TransformShaNi(std::uint32_t state[8], const unsigned char* data,
                          std::size_t blockCount);
bool Sha256CpuHasShaNi();
#endif

} // namespace tamsel
