// OpenPGP signatures of checksum lists, checked by GnuPG through GPGME, the
// library the GnuPG desktop tools use: detached (binary or armored) and
// clearsigned. The keys are the user's own GnuPG keyring, which is never
// changed here, or one key file the caller names, read into a throwaway
// keyring that is removed after. No key is ever fetched. A signature that
// checks against a key is good whatever the web of trust says of the key;
// its signer and full fingerprint are given so that the user can compare
// them with the publisher's page. Runs on the calling thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

struct OpenPgpCheck {
    enum class Verdict {
        Good,        // made by the key over these bytes (an expired key's earlier signature too)
        Bad,         // not over these bytes, or by a revoked key
        NoKey,       // no key of the keyring (or the file given) made it
        Unreadable,  // no OpenPGP signature at all
        Unavailable, // this build or this machine cannot check it (no GnuPG)
    } verdict = Verdict::Unavailable;
    std::string fingerprint;  // the full fingerprint, or the key id when the key is missing
    std::string signer;       // the key's first user id, when the key is there
    std::string note;         // what else the user must know ("the key has expired since")
    std::string signedText;   // clearsigned, unless Bad: the signed text, dash-escaping undone
    bool textOutside = false; // clearsigned: lines stand outside the signed part
};

// True for a text in OpenPGP's clearsigned form.
bool IsClearsigned(std::string_view text);
// True for a text that may be an OpenPGP signature or key (armored, or a
// binary packet).
bool LooksLikeOpenPgp(std::string_view text);

// True for a text that is an OpenPGP public key file: armored ("PUBLIC KEY
// BLOCK") or binary, starting with a public key packet. A secret key is not.
bool IsOpenPgpPublicKey(std::string_view text);

// One public key of a key file, as the user compares it with the publisher's page.
struct OpenPgpKey {
    std::string fingerprint; // full, upper-case hexadecimal
    std::string userId;      // its first user id
};

// The public keys keyFile holds, read in a throwaway keyring: nothing is
// imported. Empty for a file that holds none, or where GnuPG cannot be had.
std::vector<OpenPgpKey> ReadOpenPgpKeys(std::string_view keyFile);

// Imports the public keys of keyFile, and nothing else it may hold, into the
// user's own GnuPG keyring: only ever on the user's yes. True when they are
// all in the keyring afterwards.
bool ImportOpenPgpKeys(std::string_view keyFile);

// signature: a detached signature over message; nothing when message is a
// clearsigned text. keyFile: the text of an OpenPGP public key file to check
// against instead of the user's keyring.
OpenPgpCheck VerifyOpenPgp(std::string_view message, std::optional<std::string_view> signature,
                           const std::optional<std::string>& keyFile);

} // namespace tamsel
