// Windows: the system's CNG provider has no X.509 chains, certificate
// transparency or RFC 3161 timestamps that this build uses, so bundles are
// said to be uncheckable there, never good.
#include "core/signature/SigstoreCrypto.h"

namespace tamsel::sigstore {

bool CryptoAvailable() {
    return false;
}
std::optional<Certificate> ReadCertificate(std::string_view) {
    return std::nullopt;
}
std::optional<std::string> PublicKeyDer(std::string_view) {
    return std::nullopt;
}
std::optional<std::string> PublicKeyFromPem(std::string_view) {
    return std::nullopt;
}
std::optional<std::string> CertificateKey(std::string_view) {
    return std::nullopt;
}
std::optional<std::string> CertificateFromPem(std::string_view) {
    return std::nullopt;
}
std::string Sha256(std::string_view) {
    return {};
}
bool VerifyMessage(std::string_view, std::string_view, std::string_view) {
    return false;
}
bool VerifySha256Digest(std::string_view, std::string_view, std::string_view) {
    return false;
}
bool VerifyChain(std::string_view, const std::vector<std::string>&, std::int64_t, std::string&) {
    return false;
}
bool VerifyEmbeddedSct(std::string_view, std::string_view, const std::vector<LogKey>&,
                       std::string&) {
    return false;
}
std::optional<std::int64_t> VerifyTimestamp(std::string_view, std::string_view,
                                            const std::vector<std::string>&, std::string&) {
    return std::nullopt;
}

} // namespace tamsel::sigstore
