// The certificate and signature work a Sigstore bundle needs, over plain
// DER bytes: OpenSSL's on Linux; none on Windows, where bundles are said to
// be uncheckable. Used by SigstoreBundle.cpp only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::sigstore {

struct Certificate {
    std::string der;
    std::string identity; // the subject alternative name: a URI or an e-mail address
    std::string issuer;   // the OIDC issuer extension's text
    // A CI workflow's: the workflow that signed (its URI at its ref), the
    // repository it built ("https://github.com/OWNER/NAME"), the ref it
    // built ("refs/tags/v1.0"), the repository's owner's URI. Empty where
    // the certificate does not say.
    std::string buildSigner, sourceRepository, sourceRef, owner;
    std::int64_t notBefore = 0, notAfter = 0;
    bool authority = false; // a certificate authority's (basic constraints CA)
};
std::optional<Certificate> ReadCertificate(std::string_view der);

// A public key's SubjectPublicKeyInfo DER from DER that is one, or a PKCS #1
// RSA key; from PEM text ("BEGIN PUBLIC KEY"). Nothing for anything else.
std::optional<std::string> PublicKeyDer(std::string_view der);
std::optional<std::string> PublicKeyFromPem(std::string_view pem);
// The key a certificate certifies, as SubjectPublicKeyInfo DER.
std::optional<std::string> CertificateKey(std::string_view certificateDer);
// The DER of the one certificate in PEM text.
std::optional<std::string> CertificateFromPem(std::string_view pem);

std::string Sha256(std::string_view message);

// Whether signature is key's (SubjectPublicKeyInfo DER) over message: ECDSA
// and RSA over its SHA-256 (SHA-384 and SHA-512 for the larger curves'
// usual pairing are tried too), Ed25519 over the message itself.
bool VerifyMessage(std::string_view key, std::string_view message, std::string_view signature);
// The same over a SHA-256 digest already taken; Ed25519 cannot sign so.
bool VerifySha256Digest(std::string_view key, std::string_view digest, std::string_view signature);

// Whether leaf, a signing certificate, chains to the last certificate of
// authority (the root, the others intermediates) at the time at (every
// certificate's window inclusive), each certificate of the chain that names
// what its key is for letting it sign code; issuerKey receives the key of
// the certificate that signed the leaf.
bool VerifyChain(std::string_view leaf, const std::vector<std::string>& authority, std::int64_t at,
                 std::string& issuerKey);

// One certificate transparency log as the trusted root gives it.
struct LogKey {
    std::string keyId; // the log's id: SHA-256 of its key's DER
    std::string key;   // SubjectPublicKeyInfo DER
    std::optional<std::int64_t> start, end;
    std::string host; // where the log is (its baseUrl's host): its checkpoints' origin
};

// Whether the leaf carries a stamp (an embedded SCT) that one of logs signed
// over it, the leaf having been issued by issuerKey's holder.
bool VerifyEmbeddedSct(std::string_view leaf, std::string_view issuerKey,
                       const std::vector<LogKey>& logs, std::string& problem);

// An RFC 3161 timestamp response over signedData, by a timestamp authority
// whose chain is authority (leaf first, root last): its time, or nothing.
std::optional<std::int64_t> VerifyTimestamp(std::string_view response, std::string_view signedData,
                                            const std::vector<std::string>& authority,
                                            std::string& problem);

} // namespace tamsel::sigstore
