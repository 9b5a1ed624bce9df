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
// The digest named "SHA256", "SHA384" or "SHA512" of message (raw bytes);
// nothing for another name, or where the library has none.
std::optional<std::string> RawDigest(std::string_view digestName, std::string_view message);

// Whether (r, s), big-endian numbers, is the ECDSA signature of message by
// the public point (uncompressed, as SEC 1 writes it) on curve ("P-256",
// "P-384", "P-521"), over digestName's digest ("SHA256", "SHA384",
// "SHA512"); false for a point that is not on the curve; nothing where the
// library cannot tell.
std::optional<bool> VerifyEcdsa(std::string_view curve, std::string_view point, std::string_view r,
                                std::string_view s, std::string_view digestName,
                                std::string_view message);

// Whether signature is the RSA PKCS #1 v1.5 signature of message by the key
// (modulus, exponent: big-endian numbers) over digestName's digest ("SHA256",
// "SHA512"); false for a key under 1024 bits; nothing where the library
// cannot tell.
std::optional<bool> VerifyRsaPkcs1(std::string_view modulus, std::string_view exponent,
                                   std::string_view signature, std::string_view digestName,
                                   std::string_view message);

} // namespace tamsel
