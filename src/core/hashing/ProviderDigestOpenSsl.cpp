// The platform's digests on Linux: OpenSSL's libcrypto, through EVP, and
// the ones built into the program.
#include "core/hashing/ProviderDigest.h"

#include "core/hashing/StreamDigest.h"

namespace tamsel {

struct ProviderDigest::State {
    explicit State(Algorithm algorithm) : digest(LinkedDigest(algorithm)) {}
    std::unique_ptr<StreamDigest> digest;
};

ProviderDigest::ProviderDigest(Algorithm algorithm) : m_state(std::make_unique<State>(algorithm)) {}

ProviderDigest::~ProviderDigest() = default;

bool ProviderDigest::Ready() const {
    return m_state->digest->Ready();
}

bool ProviderDigest::Update(const unsigned char* data, std::size_t count) {
    return m_state->digest->Update(data, count);
}

std::string ProviderDigest::FinalHex() {
    return m_state->digest->FinalHex();
}

} // namespace tamsel
