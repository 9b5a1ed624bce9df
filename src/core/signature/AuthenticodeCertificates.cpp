// The signer's certificate of an Authenticode signature, read with OpenSSL's
// libcrypto on every system; and the words said of a check.
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/hashing/FileDigest.h"
#include "core/signature/Authenticode.h"
#include "core/signature/SigstoreCrypto.h"

namespace tamsel {
namespace {

// The entry of the name for nid, as UTF-8; empty where there is none.
std::string NameEntry(X509_NAME* name, int nid) {
    // Starting from -1 searches the name from its beginning, so the first entry of that kind is
    // taken when there are several.
    const int at = X509_NAME_get_index_by_NID(name, nid, -1);
    if (at < 0)
        return {};
    unsigned char* text = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&text, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    // A negative length means the conversion failed, and there is no text to release.
    if (length < 0)
        return {};
    std::string result(reinterpret_cast<char*>(text), static_cast<std::size_t>(length));
    // OpenSSL allocated the converted text, so its own function must free it, after the copy is
    // made.
    OPENSSL_free(text);
    return result;
}

} // namespace

// Judges by the name alone and never opens the file. The last dot must come after the last
// separator of either kind: "setup.exe/readme" has no suffix, while "Setup.EXE" matches.
bool CarriesAuthenticode(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos)
        return false;
    std::string suffix(path.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix == "exe" || suffix == "msi" || suffix == "dll" || suffix == "sys";
}

// Fills only signer and certificateSha256; state, anchored and problem stay the caller's to set.
// When the certificate cannot be parsed, check is left untouched.
bool ReadAuthenticodeSigner(std::string_view certificateDer, AuthenticodeCheck& check) {
    const auto* cursor = reinterpret_cast<const unsigned char*>(certificateDer.data());
    // d2i_X509 moves the pointer it is given, hence the separate cursor. The certificate is freed
    // on every return.
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, static_cast<long>(certificateDer.size())), X509_free);
    if (!certificate)
        return false;
    // Points into the certificate, so it is not freed and must not outlive it.
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    check.signer = NameEntry(subject, NID_organizationName);
    if (check.signer.empty())
        check.signer = NameEntry(subject, NID_commonName);
    if (check.signer.empty())
        check.signer = "a certificate that names no one";
    // Taken over the DER bytes as passed in, not over a re-encoding.
    const std::string digest = sigstore::Sha256(certificateDer);
    check.certificateSha256 =
        ToHex(reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    std::transform(check.certificateSha256.begin(), check.certificateSha256.end(),
                   check.certificateSha256.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return true;
}

std::string AuthenticodeWords(const AuthenticodeCheck& check) {
    switch (check.state) {
    case AuthenticodeCheck::State::Unsigned:
        return "not signed";
    case AuthenticodeCheck::State::Bad:
        return "its signature is BAD: " + check.problem;
    case AuthenticodeCheck::State::Uncheckable:
        return "its signature cannot be checked here: " + check.problem;
    // Leaves the switch for the signed wording below, so a state added without its own case would
    // be worded as signed too.
    case AuthenticodeCheck::State::Signed:
        break;
    }
    return "signed by " + check.signer + " (certificate SHA-256 " + check.certificateSha256 +
           "), " + AuthenticodeTrustWords(check.anchored) + AuthenticodeTrustNote(check.anchored);
}

} // namespace tamsel
