// SHA-256 differential: a message fed in pieces of fuzzed lengths to every
// backend of Tamsel's engine gives OpenSSL's digest of the whole message.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <openssl/evp.h>

#include "FuzzCheck.h"
#include "core/hashing/Sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes choose the lengths of the pieces.
    const unsigned pieceSeed = data[0] | (static_cast<unsigned>(data[1]) << 8);
    const std::uint8_t* message = data + 2;
    const std::size_t length = size - 2;

    unsigned char expected[32];
    unsigned int expectedLength = 0;
    FUZZ_CHECK(EVP_Digest(message, length, expected, &expectedLength, EVP_sha256(), nullptr) == 1);

    for (tamsel::Sha256Backend backend : tamsel::Sha256AvailableBackends()) {
        tamsel::Sha256Context context;
        tamsel::Sha256Init(&context, backend);
        unsigned state = pieceSeed;
        for (std::size_t offset = 0; offset < length;) {
            state = state * 1103515245u + 12345u;
            const std::size_t piece = std::min<std::size_t>(length - offset, (state >> 16) % 200);
            tamsel::Sha256Update(&context, message + offset, static_cast<std::uint32_t>(piece));
            offset += piece;
        }
        unsigned char digest[32];
        tamsel::Sha256Final(digest, &context);
        FUZZ_CHECK(std::memcmp(digest, expected, 32) == 0);
    }
    return 0;
}
