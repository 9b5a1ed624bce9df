// Signing a checksum list with the signer's own tool (minisign, signify,
// ssh-keygen, gpg), which asks for any passphrase itself, on the terminal
// or through its agent: Tamsel never reads a secret key or a passphrase.
// The tool signs a copy in a folder of Tamsel's own; the signature is
// checked back through the one trust decision, with the matching public key,
// before it is put where Tamsel and the tool's users look for it beside the
// list, whole, replacing any earlier one. Runs on the calling thread, the
// tool on the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashing/Algorithm.h"
#include "core/io/FileSystem.h"
#include "core/signature/ListSignature.h"

namespace tamsel {

enum class SigningTool { Minisign, Signify, Ssh, OpenPgp };

struct SigningRequest {
    SigningTool tool = SigningTool::Minisign;
    // The secret key's file (minisign: ~/.minisign/minisign.key unless
    // given); for OpenPGP the key's id, fingerprint or user id (gpg's
    // default key unless given).
    std::string key;
    std::string list; // the list to sign (the system's bytes)
    // The list's lines, when they are still to be written there: they are
    // written, and then the signature, only once the signature checks back.
    std::optional<std::string> listText;
    std::string sshNamespace = "file"; // what an SSH signature is made for
};

// "minisign", "minisign:KEY", "signify:KEY", "ssh:KEY", "openpgp[:KEY]"
// ("gpg" too); nothing, with why in problem, for anything else or a kind
// that needs a key and has none.
std::optional<SigningRequest> ParseSigningKind(std::string_view text, std::string& problem);

struct SigningResult {
    bool good = false;         // signed, checked back good, and in place
    std::string signatureFile; // where it was put (or would have been)
    std::string problem;       // why not
    ListSignature checked;     // what the check back said
};

SigningResult SignList(const SigningRequest& request, FileSystem& files = SystemFileSystem());

// The program that signs for a tool ("minisign", "signify-openbsd"...).
std::string SigningProgram(SigningTool tool);

// One of the user's OpenPGP secret keys, as gpg --list-secret-keys
// --with-colons gives it: its fingerprint (hexadecimal only) and its first
// user id (as gpg wrote it; empty when it names none).
struct GpgSecretKey {
    std::string fingerprint;
    std::string userId;
};
std::vector<GpgSecretKey> GpgSecretKeys(std::string_view colons);

// The fingerprint a gpg --status-file names for the signature it made
// (SIG_CREATED); empty when none is named.
std::string SignatureCreatedBy(std::string_view status);

// The first kind of checksum anyone can match (CRC-32, XXH) that text's
// lines hold, read as list's name says and as other tools may read them
// (GNU, BSD and SFV lines, a byte-order mark first); nothing when none.
std::optional<Algorithm> ChecksumAnyoneCanMatch(std::string_view text, std::string_view list);

} // namespace tamsel
