/*
 * Computes a digest with libcrypto: the constructor looks up the algorithm and starts a context,
 * Update feeds it the data in order, and FinalHex closes it and returns the text. Ready must be
 * asked first, since Update and FinalHex use the context without testing m_ready. FinalHex ends
 * the computation, so an object serves one digest.
 */
#include "core/hashing/EvpDigest.h"

#include <openssl/evp.h>

#include "core/hashing/FileDigest.h"

namespace tamsel {
namespace {

const EVP_MD* EvpAlgorithm(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::MD5:
        return EVP_md5();
    case Algorithm::SHA1:
        return EVP_sha1();
    case Algorithm::SHA256:
        return EVP_sha256();
    case Algorithm::SHA512:
        return EVP_sha512();
    case Algorithm::SHA224:
        return EVP_sha224();
    case Algorithm::SHA384:
        return EVP_sha384();
    case Algorithm::BLAKE2b512:
        return EVP_blake2b512();
    case Algorithm::SHA3_224:
        return EVP_sha3_224();
    case Algorithm::SHA3_256:
        return EVP_sha3_256();
    case Algorithm::SHA3_384:
        return EVP_sha3_384();
    case Algorithm::SHA3_512:
        return EVP_sha3_512();
    // Built into the program, not libcrypto's.
    case Algorithm::BLAKE3:
    case Algorithm::XXHASH64:
    case Algorithm::XXHASH3:
    case Algorithm::XXHASH128:
    case Algorithm::CRC32:
        break;
    }
    return nullptr;
}

} // namespace

EvpDigest::EvpDigest(Algorithm algorithm) : m_context(EVP_MD_CTX_new()) {
    const EVP_MD* digest = EvpAlgorithm(algorithm);
    // The tests run left to right, so the context is started only when both the digest and the
    // context exist.
    m_ready = digest != nullptr && m_context != nullptr &&
              EVP_DigestInit_ex(m_context, digest, nullptr) == 1;
}

EvpDigest::~EvpDigest() {
    EVP_MD_CTX_free(m_context);
}

bool EvpDigest::Update(const unsigned char* data, std::size_t count) {
    return EVP_DigestUpdate(m_context, data, count) == 1;
}

std::string EvpDigest::FinalHex() {
    // The buffer fits the longest digest EVP gives; length tells how much was written, 32 bytes
    // for SHA256, hence 64 digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context, digest, &length) != 1)
        return {};
    return ToHex(digest, length);
}

} // namespace tamsel
