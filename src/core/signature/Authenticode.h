// Who signed a Windows program or installer (.exe, .msi, .dll, .sys): its
// Authenticode signature, checked by the system where it can be (Windows'
// WinVerifyTrust; elsewhere osslsigncode, run as a program). A good one is
// shown for what it is and never makes a hash good by itself: what a
// certificate vouches for is the signer's name, not the download page.
#pragma once

#include <string>
#include <string_view>

namespace tamsel {

struct AuthenticodeCheck {
    enum class State {
        Unsigned,   // no Authenticode signature
        Signed,     // the file is what its signer signed
        Bad,        // it is not: altered after signing, or a signature that does not hold
        Uncheckable // this system cannot tell (no checker, or a chain it cannot follow)
    };
    State state = State::Uncheckable;
    std::string signer;            // whom the certificate names (its organisation, else its name)
    std::string certificateSha256; // of the signer's certificate, upper-case hexadecimal
    bool anchored = false;         // its chain ends at a root the system trusts for code
    std::string problem;           // what is wrong, or why it cannot be told
};

// Whether the file's name says it can carry an Authenticode signature.
bool CarriesAuthenticode(std::string_view path);

// The check of the file's signature (ends when the checker does; on a
// worker).
AuthenticodeCheck CheckAuthenticode(const std::string& path);

// The words for the hint line and the terminal, after "Authenticode: ":
// "signed by Publisher Ltd (certificate SHA-256 ...), a certificate Windows
// trusts", "not signed", "its signature is BAD: ...".
std::string AuthenticodeWords(const AuthenticodeCheck& check);

// Where the system's trust comes from, in words, for a chain that ends at one
// of its roots or not ("a certificate Windows trusts").
const char* AuthenticodeTrustWords(bool anchored);
// Why, where the words need it: "" or " (this system holds no code-signing
// roots)".
const char* AuthenticodeTrustNote(bool anchored);

// The signer's name and certificate digest from its certificate (DER).
bool ReadAuthenticodeSigner(std::string_view certificateDer, AuthenticodeCheck& check);

} // namespace tamsel
