// Signatures of checksum lists made with minisign (LIST.minisig) and with
// OpenBSD's signify (SHA256.sig, the list embedded or beside it): Ed25519,
// and minisign's BLAKE2b-512 prehashed form, checked through OpenSSL. The
// files' framing (comment lines, base64, key ids, minisign's trusted
// comment) is read here; the cryptography is OpenSSL's. Plain functions on
// plain data; safe on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

using KeyId = std::array<std::uint8_t, 8>;

// A public key file of either tool: an "untrusted comment:" line, then the
// key in base64 ("Ed", the key id, the 32-byte key).
struct Ed25519PublicKey {
    KeyId keyId{};
    std::array<std::uint8_t, 32> key{};
    std::string comment; // the untrusted comment, as written
};

struct MinisignSignature {
    bool prehashed = false; // "ED": over BLAKE2b-512 of the file; "Ed": over the file
    KeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment; // after "trusted comment: ", signed with the signature
    std::array<std::uint8_t, 64> globalSignature{};
};

struct SignifySignature {
    KeyId keyId{};
    std::array<std::uint8_t, 64> signature{};
    // An embedded signature (signify -S -e) carries the signed message after
    // its two lines: the list itself.
    std::optional<std::string> embedded;
};

// Each reader takes a file's whole text; nothing, with why in error, for a
// text that is not such a file.
std::optional<Ed25519PublicKey> ReadPublicKey(std::string_view text, std::string& error);
std::optional<MinisignSignature> ReadMinisignSignature(std::string_view text, std::string& error);
std::optional<SignifySignature> ReadSignifySignature(std::string_view text, std::string& error);

enum class SignatureVerdict {
    Good,       // made by this key over these bytes
    Bad,        // this key's id, but not over these bytes (or the trusted comment was changed)
    OtherKey,   // made by another key (its id differs)
    Unavailable // the cryptographic library could not check it
};

SignatureVerdict VerifyMinisign(const MinisignSignature& signature, const Ed25519PublicKey& key,
                                std::string_view message);
SignatureVerdict VerifySignify(const SignifySignature& signature, const Ed25519PublicKey& key,
                               std::string_view message);

// A key known by its whole value: the SHA-256 of its algorithm, id and key
// bytes, in upper-case hexadecimal. Two keys sharing an id have two
// fingerprints.
std::string KeyFingerprint(const Ed25519PublicKey& key);

// A key id as minisign prints it: the bytes read as a little-endian number,
// in upper-case hexadecimal without leading zeros.
std::string KeyIdText(const KeyId& id);

// Strict base64 (RFC 4648, with padding); nothing for anything else.
std::optional<std::string> DecodeBase64(std::string_view text);

} // namespace tamsel
