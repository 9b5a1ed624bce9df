#include "core/hashing/Algorithm.h"

#include "core/product/Translatable.h"

namespace tamsel {
namespace {

constexpr AlgorithmInfo kAlgorithms[] = {
    {Algorithm::MD5,
     "MD5",
     32,
     16,
     {"MD5"},
     DigestEngine::Provider,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "MD5 hash detected !"),
     " MD5",
     "md5sum"},
    {Algorithm::SHA1,
     "SHA1",
     40,
     20,
     {"SHA1", "SHA-1"},
     DigestEngine::Provider,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "SHA1 hash detected !"),
     " SHA1",
     "sha1sum"},
    {Algorithm::SHA256,
     "SHA256",
     64,
     32,
     {"SHA256", "SHA-256", "SHA2-256"},
     DigestEngine::OwnSha256,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "SHA256 hash detected !"),
     " SHA256",
     "sha256sum"},
    {Algorithm::SHA512,
     "SHA512",
     128,
     64,
     {"SHA512", "SHA-512", "SHA2-512"},
     DigestEngine::Provider,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "SHA512 hash detected !"),
     " SHA512",
     "sha512sum"},
    // Named by the lines that use them (cksum --tag, openssl dgst, b2sum).
    {Algorithm::SHA224,
     "SHA224",
     56,
     28,
     {"SHA224", "SHA-224", "SHA2-224"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA224",
     "sha224sum"},
    {Algorithm::SHA384,
     "SHA384",
     96,
     48,
     {"SHA384", "SHA-384", "SHA2-384"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA384",
     "sha384sum"},
    {Algorithm::BLAKE2b512,
     "BLAKE2b",
     128,
     64,
     {"BLAKE2b", "BLAKE2b-512", "BLAKE2b512"},
     DigestEngine::Provider,
     false,
     nullptr,
     " BLAKE2b",
     "b2sum"},
    {Algorithm::SHA3_224,
     "SHA3-224",
     56,
     28,
     {"SHA3-224"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA3-224",
     nullptr},
    {Algorithm::SHA3_256,
     "SHA3-256",
     64,
     32,
     {"SHA3-256"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA3-256",
     nullptr},
    {Algorithm::SHA3_384,
     "SHA3-384",
     96,
     48,
     {"SHA3-384"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA3-384",
     nullptr},
    {Algorithm::SHA3_512,
     "SHA3-512",
     128,
     64,
     {"SHA3-512"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA3-512",
     nullptr},
    // b3sum's lines; xxhsum's (-H1 XXH64, its untagged default; -H3 XXH3,
    // which it always tags; -H2 XXH128); CRC-32, as .sfv files and
    // cksum -a crc32b give it.
    {Algorithm::BLAKE3,
     "BLAKE3",
     64,
     32,
     {"BLAKE3"},
     DigestEngine::BuiltIn,
     false,
     nullptr,
     " BLAKE3",
     "b3sum"},
    {Algorithm::XXHASH64,
     "XXH64",
     16,
     8,
     {"XXH64"},
     DigestEngine::BuiltIn,
     false,
     nullptr,
     " XXH64",
     "xxhsum -H1"},
    {Algorithm::XXHASH3,
     "XXH3",
     16,
     8,
     {"XXH3", "XXH3_64", "XXH3-64"},
     DigestEngine::BuiltIn,
     false,
     nullptr,
     " XXH3",
     "xxhsum -H3"},
    {Algorithm::XXHASH128,
     "XXH128",
     32,
     16,
     {"XXH128", "XXH3_128", "XXH3-128"},
     DigestEngine::BuiltIn,
     false,
     nullptr,
     " XXH128",
     "xxhsum -H2"},
    {Algorithm::CRC32,
     "CRC32",
     8,
     4,
     {"CRC32", "CRC32B"},
     DigestEngine::BuiltIn,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "CRC32 hash detected !"),
     " CRC32",
     "rhash --crc32"},
};

} // namespace

bool CatchesTampering(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::XXHASH64:
    case Algorithm::XXHASH3:
    case Algorithm::XXHASH128:
    case Algorithm::CRC32:
        return false;
    default:
        return true;
    }
}

std::span<const AlgorithmInfo> Algorithms() {
    return kAlgorithms;
}

const AlgorithmInfo& InfoFor(Algorithm algorithm) {
    return kAlgorithms[static_cast<std::size_t>(algorithm)];
}

std::optional<Algorithm> AlgorithmForHexLength(std::size_t length) {
    for (const AlgorithmInfo& info : kAlgorithms) {
        if (info.hexLength == length)
            return info.algorithm;
    }
    return std::nullopt;
}

std::optional<Algorithm> DialogAlgorithmForLength(std::size_t length) {
    const auto algorithm = AlgorithmForHexLength(length);
    return algorithm && InfoFor(*algorithm).inDialog ? algorithm : std::nullopt;
}

} // namespace tamsel
