// Authenticode signatures on Windows: WinVerifyTrust decides, as Explorer's
// own "Digital Signatures" does; no revocation is fetched, and nothing is
// ever shown by the system.
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include "core/io/NativePath.h"
#include "core/signature/Authenticode.h"

namespace tamsel {

const char* AuthenticodeTrustWords(bool anchored) {
    return anchored ? "a certificate Windows trusts" : "a certificate Windows does not trust";
}

const char* AuthenticodeTrustNote(bool) {
    return "";
}

// Runs in a fixed order: verify, read the signer from the state that leaves behind, close the
// state, then turn the saved status into a verdict.
AuthenticodeCheck CheckAuthenticode(const std::string& path) {
    AuthenticodeCheck check;
    // file keeps only a pointer into this string, so it must live, unchanged, until the last
    // WinVerifyTrust call.
    const std::wstring wide = Widen(path);
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = wide.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    // Keeps the provider's state open in hWVTStateData after the call, which the signer is read
    // from; the closing call below must then release it.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Certificates are looked up in the local cache only, so an intermediate found neither there
    // nor in the file can leave the chain incomplete.
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    // The signer's certificate, where the system got as far as reading it.
    if (CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData)) {
        // Takes the first signer itself, not a countersigner; element 0 of its chain is the
        // signing certificate.
        if (CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
            signer != nullptr && signer->csCertChain > 0 && signer->pasCertChain != nullptr &&
            signer->pasCertChain[0].pCert != nullptr) {
            const CERT_CONTEXT* certificate = signer->pasCertChain[0].pCert;
            // The encoded bytes belong to the provider's state, so they are read before it is
            // closed. The result is not tested here: an empty signer is caught at the end.
            ReadAuthenticodeSigner(
                std::string_view(reinterpret_cast<const char*>(certificate->pbCertEncoded),
                                 certificate->cbCertEncoded),
                check);
        }
    }
    // Must use the same data, which holds the state's handle. The verdict is already in status, so
    // this call's result is not needed.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    switch (static_cast<HRESULT>(status)) {
    case ERROR_SUCCESS:
        check.state = AuthenticodeCheck::State::Signed;
        check.anchored = true;
        break;
    case TRUST_E_NOSIGNATURE:
    // No provider knows the file's format, as with a plain text file: that counts as unsigned, not
    // as a bad signature.
    case TRUST_E_SUBJECT_FORM_UNKNOWN:
    case TRUST_E_PROVIDER_UNKNOWN:
        check.state = AuthenticodeCheck::State::Unsigned;
        break;
    // These concern the certificate or its chain, not the file's digest. A self-made root Windows
    // does not hold gives CERT_E_UNTRUSTEDROOT, hence Signed without anchored being set.
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case CERT_E_UNTRUSTEDTESTROOT:
    case CERT_E_EXPIRED:
    case TRUST_E_SUBJECT_NOT_TRUSTED:
        check.state = AuthenticodeCheck::State::Signed;
        break;
    case TRUST_E_BAD_DIGEST:
        check.state = AuthenticodeCheck::State::Bad;
        check.problem = "the file is not what was signed";
        break;
    case TRUST_E_EXPLICIT_DISTRUST:
        check.state = AuthenticodeCheck::State::Bad;
        check.problem = "Windows has been told to distrust its certificate";
        break;
    // Every status not listed above ends as Bad, CERT_E_REVOKED among them; a code that should be
    // read more mildly needs a case of its own.
    default:
        check.state = AuthenticodeCheck::State::Bad;
        check.problem = "its signature does not hold";
        break;
    }
    // A signature whose signer cannot be named is not shown as anyone's.
    if (check.state == AuthenticodeCheck::State::Signed && check.signer.empty()) {
        // Applies to anchored and unanchored signatures alike; Unsigned and Bad stand without a
        // signer.
        check.state = AuthenticodeCheck::State::Uncheckable;
        check.problem = "its signer's certificate cannot be read";
    }
    return check;
}

} // namespace tamsel
