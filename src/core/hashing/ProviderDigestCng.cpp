// The platform's digests on Windows: CNG (bcrypt) for the algorithms it has,
// OpenSSL's libcrypto for the others (SHA-224, BLAKE2b, SHA-3).
#include "core/hashing/ProviderDigest.h"

#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <bcrypt.h>
#include <limits>
#include <vector>

#include "core/hashing/FileDigest.h"
#include "core/hashing/StreamDigest.h"

namespace tamsel {

// Holds one of two engines: library when CngName gives no name, otherwise the CNG handles. The
// methods test library first and touch the handles only when it is null.
struct ProviderDigest::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ULONG digestBytes = 0;
    std::unique_ptr<StreamDigest> library; // an algorithm CNG has not
};

namespace {

// A null result is what sends the constructor to LinkedDigest.
const wchar_t* CngName(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::MD5:
        return BCRYPT_MD5_ALGORITHM;
    case Algorithm::SHA1:
        return BCRYPT_SHA1_ALGORITHM;
    case Algorithm::SHA256:
        return BCRYPT_SHA256_ALGORITHM;
    case Algorithm::SHA512:
        return BCRYPT_SHA512_ALGORITHM;
    case Algorithm::SHA384:
        return BCRYPT_SHA384_ALGORITHM;
    // CNG has no SHA-224 nor BLAKE2b, and SHA-3 only on the newest
    // systems: OpenSSL's.
    case Algorithm::SHA224:
    case Algorithm::BLAKE2b512:
    case Algorithm::SHA3_224:
    case Algorithm::SHA3_256:
    case Algorithm::SHA3_384:
    case Algorithm::SHA3_512:
    // Nor the ones built into the program.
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

// A refusal by CNG is not thrown: it leaves hash null, which Ready then reports as false.
ProviderDigest::ProviderDigest(Algorithm algorithm) : m_state(std::make_unique<State>()) {
    const wchar_t* name = CngName(algorithm);
    if (name == nullptr) {
        m_state->library = LinkedDigest(algorithm);
        return;
    }
    if (BCryptOpenAlgorithmProvider(&m_state->algorithm, name, nullptr, 0) != 0)
        return;
    ULONG written = 0;
    // The length is asked for first, since FinalHex sizes its buffer by it; if that fails, no hash
    // is created. The null buffer of size 0 lets CNG allocate the hash object itself.
    if (BCryptGetProperty(m_state->algorithm, BCRYPT_HASH_LENGTH,
                          reinterpret_cast<PUCHAR>(&m_state->digestBytes),
                          sizeof m_state->digestBytes, &written, 0) != 0 ||
        BCryptCreateHash(m_state->algorithm, &m_state->hash, nullptr, 0, nullptr, 0, 0) != 0)
        m_state->hash = nullptr;
}

// The hash goes before the provider it was created from. After a constructor that stopped half
// way, only the handles that were obtained are released.
ProviderDigest::~ProviderDigest() {
    if (m_state->hash != nullptr)
        BCryptDestroyHash(m_state->hash);
    if (m_state->algorithm != nullptr)
        BCryptCloseAlgorithmProvider(m_state->algorithm, 0);
}

bool ProviderDigest::Ready() const {
    return m_state->library ? m_state->library->Ready() : m_state->hash != nullptr;
}

bool ProviderDigest::Update(const unsigned char* data, std::size_t count) {
    if (m_state->library)
        return m_state->library->Update(data, count);
    // The provider takes at most 4 GiB - 1 bytes a call.
    while (count > 0) {
        // On a 64-bit build, 6 GiB in one call goes in as 4294967295 bytes and then 2147483649. A
        // count of 0 never enters the loop and succeeds.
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
    if (m_state->library)
        return m_state->library->FinalHex();
    std::vector<unsigned char> digest(m_state->digestBytes);
    // Finishing uses up the hash object, so this can be called once per digest. The size passed
    // must be the algorithm's own digest length: 32 bytes for SHA-256, which become 64 characters.
    if (BCryptFinishHash(m_state->hash, digest.data(), m_state->digestBytes, 0) != 0)
        return {};
    return ToHex(digest.data(), digest.size());
}

} // namespace tamsel
