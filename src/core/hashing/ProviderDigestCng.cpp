// The platform's digests on Windows: CNG (bcrypt).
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

namespace tamsel {

// Owned by one ProviderDigest. The algorithm handle may be open while hash is null: that is a
// start that failed half way, and the destructor still closes the provider.
struct ProviderDigest::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ULONG digestBytes = 0;
};

namespace {

// Null stands for an algorithm not offered here; the constructor turns it into an object that is
// not ready. With no default case, a compiler can warn when a new Algorithm is left out.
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
    // systems: named, and said to be unavailable in this build.
    case Algorithm::SHA224:
    case Algorithm::BLAKE2b512:
    case Algorithm::SHA3_224:
    case Algorithm::SHA3_256:
    case Algorithm::SHA3_384:
    case Algorithm::SHA3_512:
        break;
    }
    return nullptr;
}

} // namespace

// Each failure ends with hash null, the one thing Ready looks at.
ProviderDigest::ProviderDigest(Algorithm algorithm) : m_state(std::make_unique<State>()) {
    const wchar_t* name = CngName(algorithm);
    if (name == nullptr || BCryptOpenAlgorithmProvider(&m_state->algorithm, name, nullptr, 0) != 0)
        return;
    ULONG written = 0;
    if (BCryptGetProperty(m_state->algorithm, BCRYPT_HASH_LENGTH,
                          reinterpret_cast<PUCHAR>(&m_state->digestBytes),
                          sizeof m_state->digestBytes, &written, 0) != 0 ||
        BCryptCreateHash(m_state->algorithm, &m_state->hash, nullptr, 0, nullptr, 0, 0) != 0)
        m_state->hash = nullptr;
}

// Both tests are needed, since the constructor can stop before either handle exists.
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
        // The minimum is taken in size_t, before narrowing: 5 GiB goes in as 4 GiB - 1 bytes and
        // then 1 GiB + 1, where a bare cast would keep only 1 GiB.
        const auto part =
            static_cast<ULONG>(std::min<std::size_t>(count, std::numeric_limits<ULONG>::max()));
        if (BCryptHashData(m_state->hash, const_cast<PUCHAR>(data), part, 0) != 0)
            return false;
        data += part;
        count -= part;
    }
    return true;
}

// CNG wants the output size to equal the digest length exactly, so the buffer has the size the
// provider reported.
std::string ProviderDigest::FinalHex() {
    std::vector<unsigned char> digest(m_state->digestBytes);
    if (BCryptFinishHash(m_state->hash, digest.data(), m_state->digestBytes, 0) != 0)
        return {};
    return ToHex(digest.data(), digest.size());
}

std::optional<bool> VerifyEd25519(const std::array<std::uint8_t, 32>&,
                                  const std::array<std::uint8_t, 64>&, std::string_view) {
    return std::nullopt; // CNG has no Ed25519
}

std::optional<std::string> Blake2b512(std::string_view) {
    return std::nullopt; // nor BLAKE2
}

std::optional<std::string> RawDigest(std::string_view digestName, std::string_view message) {
    // SHA512 is only provisional for other names: the test that follows turns them away before a
    // digest is made.
    const Algorithm algorithm = digestName == "SHA256" ? Algorithm::SHA256 : Algorithm::SHA512;
    if (digestName != "SHA256" && digestName != "SHA512")
        return std::nullopt;
    ProviderDigest digest(algorithm);
    if (!digest.Ready() ||
        !digest.Update(reinterpret_cast<const unsigned char*>(message.data()), message.size()))
        return std::nullopt;
    // Room for SHA-512, the longer of the two. SHA-256 gives 64 hexadecimal digits, so count is 32
    // and only those bytes are returned.
    unsigned char bytes[64];
    // The text from FinalHex is a temporary that lives until this statement ends, long enough for
    // FromHex to read it through its view.
    const std::optional<std::size_t> count = FromHex(digest.FinalHex(), bytes, sizeof bytes);
    if (!count)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes), *count);
}

// SSH's ECDSA and RSA signatures are not checked in the Windows build (nor
// its Ed25519 ones): it says so.

std::optional<bool> VerifyEcdsa(std::string_view, std::string_view, std::string_view,
                                std::string_view, std::string_view, std::string_view) {
    // Nothing, not false: false would tell the caller that the signature had been checked and did
    // not match.
    return std::nullopt;
}

// As with ECDSA, no answer is given whatever the arguments, so a caller must handle the empty
// result apart from a mismatch.
std::optional<bool> VerifyRsaPkcs1(std::string_view, std::string_view, std::string_view,
                                   std::string_view, std::string_view) {
    return std::nullopt;
}

} // namespace tamsel
