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
     " MD5"},
    {Algorithm::SHA1,
     "SHA1",
     40,
     20,
     {"SHA1", "SHA-1"},
     DigestEngine::Provider,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "SHA1 hash detected !"),
     " SHA1"},
    {Algorithm::SHA256,
     "SHA256",
     64,
     32,
     {"SHA256", "SHA-256", "SHA2-256"},
     DigestEngine::OwnSha256,
     true,
     TAMSEL_TRANSLATE_NOOP("Core", "SHA256 hash detected !"),
     " SHA256"},
    {Algorithm::SHA512,
     "SHA512",
     128,
     64,
     {"SHA512", "SHA-512", "SHA2-512"},
     DigestEngine::Provider,
     false,
     nullptr,
     " SHA512"},
};

} // namespace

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
