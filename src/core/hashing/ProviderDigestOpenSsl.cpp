// The platform's digests elsewhere: OpenSSL's libcrypto, through EVP.
#include "core/hashing/ProviderDigest.h"

#include <openssl/evp.h>

#include "core/hashing/FileDigest.h"

namespace tamsel {

struct ProviderDigest::State {
    EVP_MD_CTX* context = nullptr;
    bool ready = false;
};

namespace {

const EVP_MD* EvpDigest(Algorithm algorithm) {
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
    }
    return nullptr;
}

} // namespace

ProviderDigest::ProviderDigest(Algorithm algorithm) : m_state(std::make_unique<State>()) {
    const EVP_MD* digest = EvpDigest(algorithm);
    m_state->context = EVP_MD_CTX_new();
    m_state->ready = digest != nullptr && m_state->context != nullptr &&
                     EVP_DigestInit_ex(m_state->context, digest, nullptr) == 1;
}

ProviderDigest::~ProviderDigest() {
    EVP_MD_CTX_free(m_state->context);
}

bool ProviderDigest::Ready() const {
    return m_state->ready;
}

bool ProviderDigest::Update(const unsigned char* data, std::size_t count) {
    return EVP_DigestUpdate(m_state->context, data, count) == 1;
}

std::string ProviderDigest::FinalHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_state->context, digest, &length) != 1)
        return {};
    return ToHex(digest, length);
}

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<bool> VerifyEd25519(const std::array<std::uint8_t, 32>& key,
                                  const std::array<std::uint8_t, 64>& signature,
                                  std::string_view message) {
    const std::unique_ptr<EVP_PKEY, KeyDeleter> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!pkey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return std::nullopt;
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

std::optional<std::string> Blake2b512(std::string_view message) {
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), message.data(), message.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(digest), length);
}

} // namespace tamsel
