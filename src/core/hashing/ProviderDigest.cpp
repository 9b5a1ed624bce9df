/*
 * Computes a digest piece by piece with the platform's cryptographic library; the build picks the
 * CNG or the OpenSSL implementation. The constructor opens the algorithm and starts the hash,
 * leaving a library failure in State, so Ready has to be asked before the first Update. Update
 * then takes consecutive pieces in file order, and FinalHex ends the digest, after which the
 * object takes no more data. The destructor releases whatever the constructor obtained, also after
 * a failed start.
 */
#include "core/hashing/ProviderDigest.h"

#include "core/hashing/FileDigest.h"
#include "core/hashing/HashMethod.h"

#if defined(_WIN32)
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <bcrypt.h>
#include <limits>
#include <vector>
#else
#include <openssl/evp.h>
#endif

namespace tamsel {

#if defined(_WIN32)

// A null handle means not obtained; a null hash is also what Ready reports as a failed start.
struct ProviderDigest::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ULONG digestBytes = 0;
};

// An id outside these four gets no name, and the object stays not ready.
ProviderDigest::ProviderDigest(unsigned algorithmId) : m_state(std::make_unique<State>()) {
    const wchar_t* name = algorithmId == kCalgMd5      ? BCRYPT_MD5_ALGORITHM
                          : algorithmId == kCalgSha1   ? BCRYPT_SHA1_ALGORITHM
                          : algorithmId == kCalgSha256 ? BCRYPT_SHA256_ALGORITHM
                          : algorithmId == kCalgSha512 ? BCRYPT_SHA512_ALGORITHM
                                                       : nullptr;
    if (name == nullptr || BCryptOpenAlgorithmProvider(&m_state->algorithm, name, nullptr, 0) != 0)
        return;
    ULONG written = 0;
    // The digest length is asked for first, as FinalHex sizes its buffer by it. The null buffer of
    // size 0 leaves CNG to allocate the hash object itself.
    if (BCryptGetProperty(m_state->algorithm, BCRYPT_HASH_LENGTH,
                          reinterpret_cast<PUCHAR>(&m_state->digestBytes),
                          sizeof m_state->digestBytes, &written, 0) != 0 ||
        BCryptCreateHash(m_state->algorithm, &m_state->hash, nullptr, 0, nullptr, 0, 0) != 0)
        m_state->hash = nullptr;
}

// The hash goes first, as it was created from the algorithm handle.
ProviderDigest::~ProviderDigest() {
    if (m_state->hash != nullptr)
        BCryptDestroyHash(m_state->hash);
    if (m_state->algorithm != nullptr)
        BCryptCloseAlgorithmProvider(m_state->algorithm, 0);
}

bool ProviderDigest::Ready() const {
    return m_state->hash != nullptr;
}

bool ProviderDigest::Update(const unsigned char* data, std::size_t count) {
    // The provider takes at most 4 GiB - 1 bytes a call.
    while (count > 0) {
        const auto part =
            static_cast<ULONG>(std::min<std::size_t>(count, std::numeric_limits<ULONG>::max()));
        if (BCryptHashData(m_state->hash, const_cast<PUCHAR>(data), part, 0) != 0)
            return false;
        data += part;
        count -= part;
    }
    return true;
}

std::string ProviderDigest::FinalHex() {
    std::vector<unsigned char> digest(m_state->digestBytes);
    if (BCryptFinishHash(m_state->hash, digest.data(), m_state->digestBytes, 0) != 0)
        return {};
    return ToHex(digest.data(), digest.size());
}

#else

// The flag is separate from the pointer because a context can exist whose digest failed to start.
struct ProviderDigest::State {
    EVP_MD_CTX* context = nullptr;
    bool ready = false;
};

ProviderDigest::ProviderDigest(unsigned algorithmId) : m_state(std::make_unique<State>()) {
    const EVP_MD* algorithm = algorithmId == kCalgMd5      ? EVP_md5()
                              : algorithmId == kCalgSha1   ? EVP_sha1()
                              : algorithmId == kCalgSha256 ? EVP_sha256()
                              : algorithmId == kCalgSha512 ? EVP_sha512()
                                                           : nullptr;
    m_state->context = EVP_MD_CTX_new();
    m_state->ready = algorithm != nullptr && m_state->context != nullptr &&
                     EVP_DigestInit_ex(m_state->context, algorithm, nullptr) == 1;
}

// Freeing a null context does nothing, so a failed allocation needs no test here.
ProviderDigest::~ProviderDigest() {
    EVP_MD_CTX_free(m_state->context);
}

bool ProviderDigest::Ready() const {
    return m_state->ready;
}

bool ProviderDigest::Update(const unsigned char* data, std::size_t count) {
    return EVP_DigestUpdate(m_state->context, data, count) == 1;
}

// The buffer fits the longest digest EVP offers; length says how much of it was written.
std::string ProviderDigest::FinalHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest, &length) != 1)
        return {};
    return ToHex(digest, length);
}

#endif

} // namespace tamsel
