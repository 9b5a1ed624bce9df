// The digests of the platform's cryptographic library: CNG (bcrypt) on
// Windows (ProviderDigestCng.cpp), OpenSSL's libcrypto elsewhere
// (ProviderDigestOpenSsl.cpp). Every algorithm of the table, SHA-256 too,
// which the tests check Tamsel's own engine against. One object per digest,
// on one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/hashing/Algorithm.h"

namespace tamsel {

class ProviderDigest {
public:
    explicit ProviderDigest(Algorithm algorithm);
    ~ProviderDigest();
    ProviderDigest(const ProviderDigest&) = delete;
    ProviderDigest& operator=(const ProviderDigest&) = delete;

    // False when the provider has no such algorithm or refused to start.
    bool Ready() const;
    bool Update(const unsigned char* data, std::size_t count);
    // The digest in lower-case hexadecimal; empty when the provider failed.
    std::string FinalHex();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tamsel
