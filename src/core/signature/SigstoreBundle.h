// Sigstore bundles (FILE.sigstore.json, FILE.sigstore, FILE.bundle), checked
// offline against a trusted root: which certificate authorities, logs and
// timestamp authorities count, and when. A bundle holds a signature over the
// file (or a DSSE envelope whose in-toto statement names the file's digest),
// the short-lived certificate it was made with (or, for a managed key,
// nothing but a hint), the transparency log's entries for it, and timestamps.
// What it proves by itself is only that someone signed: who is the
// certificate's identity and issuer, which the caller compares with the
// ones the user expects. Plain functions on plain data; safe on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hashing/Algorithm.h"

namespace tamsel {

// True for a text that names itself a Sigstore bundle: what tells a bundle
// beside a download from another file.
bool LooksLikeSigstoreBundle(std::string_view text);

// The trusted root Tamsel ships: the public-good instance's, as of the date
// TAMSEL_SIGSTORE_ROOT_DATE says (the start of its newest key; the build
// defines it).
std::string_view BuiltInSigstoreRoot();

// True for a text that is a trusted root naming at least one transparency
// log Tamsel can use.
bool IsSigstoreTrustedRoot(std::string_view text);

enum class SigstoreStatus {
    Verified,   // everything the bundle says holds against the trusted root
    Failed,     // something it says does not hold: problem says what
    NoKey,      // made with a managed key, and no key given verifies it
    Unreadable, // no bundle Tamsel can read, or a trusted root it cannot
};

struct SigstoreCheck {
    SigstoreStatus status = SigstoreStatus::Failed;
    std::string problem;        // Failed, Unreadable: why, in words
    std::string identity;       // the certificate's subject alternative name
    std::string issuer;         // the OIDC issuer the certificate names
    std::string buildSigner;    // a CI workflow's certificate: the workflow, at its ref
    std::string repository;     // the repository it built: "https://github.com/OWNER/NAME"
    std::string ref;            // the ref it built: "refs/tags/v1.0"
    std::string owner;          // the repository's owner: "https://github.com/OWNER"
    std::string keyFingerprint; // a managed key that verified: SHA-256 of its DER, hex
    std::int64_t signedAt = 0;  // the earliest time a log or authority vouches for
};

// The signed file's digest by an algorithm, as raw bytes; nothing where it
// cannot be had. Asked only for what a bundle names.
using ArtifactDigest = std::function<std::optional<std::string>(Algorithm)>;

// Checks bundle for the file whose digests digestOf gives against
// trustedRoot (the JSON text): the signature, the certificate's chain to a
// certificate authority and its certificate transparency stamp, every log
// entry (its body, its signed entry timestamp, its inclusion proof up to a
// signed checkpoint), every RFC 3161 timestamp, and that each time lies in
// the windows the certificate and the trusted root give. A bundle made with
// a managed key is checked with managedKeys (PEM public keys) instead of a
// certificate. now (seconds since 1970) is the time it is checked at: no
// time it names may lie ahead of it. Who signed is the caller's to judge.
SigstoreCheck VerifySigstoreBundle(std::string_view bundle, std::string_view trustedRoot,
                                   const ArtifactDigest& digestOf, std::int64_t now,
                                   const std::vector<std::string>& managedKeys = {});

// True for a PEM public key ("-----BEGIN PUBLIC KEY-----") OpenSSL reads;
// its fingerprint as VerifySigstoreBundle gives it in fingerprint.
bool ReadSigstorePublicKey(std::string_view pem, std::string& fingerprint);

} // namespace tamsel
