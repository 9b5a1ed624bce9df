// The framing of minisign and signify files, read by hand: any bytes give
// either nothing or a key or signature of exactly the sizes the formats
// have, base64 decodes only what it can give back, and a publisher's list
// of fingerprints gives whole fingerprints alone; gpg's listing of secret
// keys and its status file give whole fingerprints of their text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "core/signature/Ed25519Signature.h"
#include "core/signature/TrustedKeys.h"
#include "core/verify/ListSigning.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto key = tamsel::ReadPublicKey(text, error))
        FUZZ_CHECK(text.find(key->comment) != std::string_view::npos);
    if (const auto signature = tamsel::ReadMinisignSignature(text, error)) {
        FUZZ_CHECK(text.find(signature->trustedComment) != std::string_view::npos);
        // Checking against any key ends in a verdict, never a crash.
        tamsel::Ed25519PublicKey key;
        key.keyId = signature->keyId;
        tamsel::VerifyMinisign(*signature, key, text);
    }
    if (const auto signature = tamsel::ReadSignifySignature(text, error)) {
        if (signature->embedded)
            FUZZ_CHECK(text.ends_with(*signature->embedded));
    }
    // A publisher's list of fingerprints (archlinux-revoked, -trusted):
    // nothing but whole fingerprints comes out of it.
    for (const std::string& fingerprint : tamsel::FingerprintList(text)) {
        FUZZ_CHECK(fingerprint.size() == 40 || fingerprint.size() == 64);
        FUZZ_CHECK(fingerprint.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    }
    // gpg's own output, as the signing reads it: whole hexadecimal
    // fingerprints of the text, and ids out of it.
    for (const tamsel::GpgSecretKey& key : tamsel::GpgSecretKeys(text)) {
        FUZZ_CHECK(!key.fingerprint.empty() && key.fingerprint.find_first_not_of(
                                                   "0123456789ABCDEFabcdef") == std::string::npos);
        FUZZ_CHECK(text.find(key.fingerprint) != std::string_view::npos);
        FUZZ_CHECK(text.find(key.userId) != std::string_view::npos);
    }
    const std::string created = tamsel::SignatureCreatedBy(text);
    FUZZ_CHECK(text.find(created) != std::string_view::npos);
    if (const auto bytes = tamsel::DecodeBase64(text)) {
        const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
        FUZZ_CHECK(bytes->size() == text.size() / 4 * 3 - padding);
    }
    return 0;
}
