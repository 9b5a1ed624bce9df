// A checksum list's signature: found beside the list (LIST.minisig, LIST.sig
// when it is signify's) or in it (signify's embedded form), or named by the
// caller, and checked against the public key the caller gives. Only the
// bytes a good signature covers are to be used. Runs on the calling thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/FileSystem.h"

namespace tamsel {

enum class SignatureOutcome {
    None,        // no signature found
    Good,        // made by the key given, over the list's bytes
    Bad,         // made by the key given, but not over these bytes
    OtherKey,    // made by another key than the one given
    NoKey,       // found, but no key was given to check it with
    Unreadable,  // a signature file that cannot be read or is no signature
    Unavailable, // this build cannot check it
};

struct ListSignature {
    SignatureOutcome outcome = SignatureOutcome::None;
    std::string tool;          // "minisign", "signify" or "OpenPGP"
    std::string signatureFile; // where it was found ("" when embedded)
    std::string keyId;  // the signer's key id as the tool prints it; OpenPGP's full fingerprint
    std::string signer; // OpenPGP: the key's first user id, when the key is known
    std::string note;   // what else the user must know (an expired key, a revoked one)
    bool textOutside = false;   // a clearsigned list had lines outside its signed part
    std::string trustedComment; // minisign's, which the signature covers
    std::string signedText;     // the bytes to read the list from: Good, or a clearsigned
                                // list's signed part when its key is missing
    std::string problem;        // Unreadable: why
};

// Checks the signature of list, whose whole bytes are listText. signature
// names the signature file, or nothing to look beside the list. keyTexts are
// the texts of the public key files to check with: minisign and signify keys
// (the one whose id the signature names is used), and at most one OpenPGP
// key file, which stands in for the user's own GnuPG keyring.
ListSignature CheckListSignature(const std::string& list, std::string_view listText,
                                 const std::optional<std::string>& signature,
                                 const std::vector<std::string>& keyTexts,
                                 FileSystem& files = SystemFileSystem());

// True when list may carry a signature that CheckListSignature would find:
// LIST.minisig or LIST.sig beside it, or the list starting as signify's
// embedded form does. A list that may not is read as it streams in.
bool MayBeSigned(const std::string& list, FileSystem& files = SystemFileSystem());

// What a list's signature says, in words: "good minisign signature by key
// F2EEE78D6FE4941C (trusted comment: ...)", "BAD ...", "... not checked:
// the key is not in your keyring; " and addKey, how the user adds it.
// showName shows a file's name (the terminal quotes it); nullptr: as it is.
std::string DescribeSignature(const ListSignature& signature, std::string_view addKey = {},
                              std::string (*showName)(const std::string&) = nullptr);

// True for a text that carries its own signature: an OpenPGP clearsigned
// list, or signify's embedded form.
bool CarriesSignature(std::string_view text);

// Reads a small file whole (a key or a signature); nothing when it cannot.
std::optional<std::string> ReadSmallFile(const std::string& path, FileSystem& files);

} // namespace tamsel
