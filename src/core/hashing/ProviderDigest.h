// MD5, SHA1 and SHA512 from the platform's provider: CNG (bcrypt) on
// Windows, OpenSSL's libcrypto elsewhere (and its SHA256, which the tests
// check Tamsel's own engine against). One object per digest, on one
// thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace tamsel {

class ProviderDigest {
public:
    // algorithmId is kCalgMd5, kCalgSha1, kCalgSha256 or kCalgSha512.
    explicit ProviderDigest(unsigned algorithmId);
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
