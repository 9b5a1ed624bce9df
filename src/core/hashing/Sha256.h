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

// The backend that new contexts use: the fastest this processor runs, unless
// chosen otherwise. This is the one place where it is chosen: the
// environment variable TAMSEL_SHA256_BACKEND ("portable" or "sha-ni") gives
// its first value, so that a whole test suite can be run again on each, and
// Sha256SelectBackend changes it for the tests and benchmarks that compare
// backends.
Sha256Backend Sha256ActiveBackend();
// Every backend that is compiled in and that this processor can run.
std::vector<Sha256Backend> Sha256AvailableBackends();
// Makes new contexts use the given backend; false when it is not available.
// Not to be called while another thread begins a digest.
bool Sha256SelectBackend(Sha256Backend backend);
const char* Sha256BackendName(Sha256Backend backend);

} // namespace tamsel
