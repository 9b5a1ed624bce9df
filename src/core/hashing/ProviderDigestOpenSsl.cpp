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

} // namespace tamsel
