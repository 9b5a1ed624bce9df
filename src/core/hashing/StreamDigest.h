// A digest fed in pieces, whatever computes it: the interface of the digests
// linked into the program (OpenSSL's libcrypto, BLAKE3 and xxHash built in),
// so that a platform's provider can hand over what it has not. One object
// per digest, on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/hashing/Algorithm.h"

namespace tamsel {

class StreamDigest {
public:
    virtual ~StreamDigest() = default;
    // False when the algorithm could not be started.
    virtual bool Ready() const = 0;
    virtual bool Update(const unsigned char* data, std::size_t count) = 0;
    // The digest in lower-case hexadecimal, as its tool prints it; empty on
    // failure.
    virtual std::string FinalHex() = 0;
};

// The digest of algorithm from the code linked into the program: the
// built-in ones (BLAKE3, XXH64, XXH3, XXH128, CRC32) themselves, every other
// through libcrypto.
std::unique_ptr<StreamDigest> LinkedDigest(Algorithm algorithm);

} // namespace tamsel
