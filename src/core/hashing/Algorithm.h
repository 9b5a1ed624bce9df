// Every digest Tamsel knows, in one table: how long its hexadecimal text is,
// the names lines and tools give it, what computes it, and whether the
// dialog offers it. Adding an algorithm is a row here and an entry in the
// provider. Plain data; safe on any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tamsel {

// In the order of the table: of two with the same length, the first is what
// a hash of that length without a name is taken for.
enum class Algorithm {
    MD5,
    SHA1,
    SHA256,
    SHA512,
    SHA224,
    SHA384,
    BLAKE2b512,
    SHA3_224,
    SHA3_256,
    SHA3_384,
    SHA3_512,
    BLAKE3,
    XXHASH64,
    XXHASH3,
    XXHASH128,
    CRC32,
};

enum class DigestEngine {
    OwnSha256, // Tamsel's own SHA-256 engine, on the fastest backend there is
    Provider,  // the platform's cryptographic library: libcrypto, or CNG on Windows
    BuiltIn,   // built into the program: BLAKE3's reference code, xxHash's, CRC32
};

struct AlgorithmInfo {
    Algorithm algorithm;
    const char* name; // "SHA256": in messages, and what --check says
    std::size_t hexLength;
    std::size_t digestBytes;
    // The names checksum lines give it, compared without letter case: the
    // GNU tags, the dashed forms and OpenSSL 3's "SHA2-256".
    std::array<std::string_view, 3> tags;
    DigestEngine engine;
    bool inDialog;           // the dialog tells it by length and verifies it
    const char* hintMessage; // the dialog's hint line, when it is in the dialog
    const char* methodLabel; // " SHA256": the method label of the dialog and the reports
    const char* listTool;    // the tool whose lines --create writes ("b3sum"); none for SHA3
};

std::span<const AlgorithmInfo> Algorithms();
const AlgorithmInfo& InfoFor(Algorithm algorithm);

// False for a checksum that catches damage but not a file altered on
// purpose (XXH64, XXH3, XXH128, CRC-32): anyone can make another file with
// the same one, so a signature over it vouches for nothing.
bool CatchesTampering(Algorithm algorithm);

// The algorithm whose hexadecimal text has this many digits, if any.
std::optional<Algorithm> AlgorithmForHexLength(std::size_t length);
// The same among those the dialog offers.
std::optional<Algorithm> DialogAlgorithmForLength(std::size_t length);

} // namespace tamsel
