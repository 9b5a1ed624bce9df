// The digests of the platform's cryptographic library: CNG (bcrypt) on
// Windows (ProviderDigestCng.cpp), OpenSSL's libcrypto elsewhere
// (ProviderDigestOpenSsl.cpp). Every algorithm of the table, SHA-256 too,
// which the tests check Tamsel's own engine against. One object per digest,
// on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Whether signature is key's Ed25519 signature of message; nothing where the
// platform's library cannot tell (CNG has no Ed25519).
std::optional<bool> VerifyEd25519(const std::array<std::uint8_t, 32>& key,
                                  const std::array<std::uint8_t, 64>& signature,
                                  std::string_view message);
// BLAKE2b-512 of message (raw bytes); nothing where the library has none.
std::optional<std::string> Blake2b512(std::string_view message);

} // namespace tamsel
